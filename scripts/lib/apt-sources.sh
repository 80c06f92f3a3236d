# shellcheck shell=bash
# The package archive this machine's apt is configured for, read from its own
# configuration (no address is written into the project):
#
#   . scripts/lib/apt-sources.sh
#   mw_release                 # the release built for, as a codename: MW_RELEASE, or this machine's
#   mw_machine_release         # this machine's release: bookworm
#   mw_release_entries TYPE    # the machine's entries, for the release built for, as deb822 stanzas of type TYPE
#   mw_release_aptopts         # apt options that release needs, one a line, for mmdebstrap's --aptopt
#   mw_release_suffix          # the suffix of the package's version for that release: ~deb12u1, or none
#
# The supported releases: Debian 12 (bookworm), 13 (trixie) and testing, the
# release after 13 (forky now). MW_RELEASE may say "testing".
mw_testing=forky

mw_machine_release() {
  # shellcheck disable=SC1091
  (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

mw_release() {
  case ${MW_RELEASE:-} in
    '') mw_machine_release ;;
    testing) echo "$mw_testing" ;;
    *) echo "$MW_RELEASE" ;;
  esac
}

mw_release_aptopts() {
  # The archive here has let testing's Release file expire (its Valid-Until
  # is past), and apt refuses an expired one; only testing is let through.
  [ "$(mw_release)" != "$mw_testing" ] || echo 'Acquire::Check-Valid-Until "false"'
}

# Each stable release's build comes before the next release's and before
# testing's plain version: 1.1.0~deb12u1 < 1.1.0~deb13u1 < 1.1.0.
mw_release_suffix() {
  case $(mw_release) in
    bookworm) echo '~deb12u1' ;;
    trixie) echo '~deb13u1' ;;
    "$mw_testing") ;;
    *) echo "apt-sources: $(mw_release) is not a supported release (bookworm, trixie, $mw_testing or testing)" >&2; return 1 ;;
  esac
}

# Every configured binary entry whose suites belong to this machine's release
# (the release itself, -updates, -security...), from the .sources files and
# from the one-line sources.list, as stanzas of the .sources format with
# Types: TYPE, the suites renamed for the release built for.
# Asked for deb-src, an entry that already lists its sources gives none.
mw_release_entries() {
  local type=$1 codename wanted
  codename=$(mw_machine_release)
  wanted=$(mw_release)
  {
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -e "$file" ] && { cat "$file"; echo; }
    done
    # The one-line format, turned into stanzas of the other: "deb [options]
    # URI SUITE COMPONENT...", where the options may name the signing key.
    if [ -e /etc/apt/sources.list ]; then
      awk '$1 == "deb" {
        i = 2; key = ""
        if ($i ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\].*/, "", key) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if (i + 1 > NF) next
        printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
        for (j = i + 2; j <= NF; j++) printf " %s", $j
        printf "\n"
        if (key != "") printf "Signed-By: %s\n", key
        printf "\n"
      }' /etc/apt/sources.list
    fi
  } | awk -v codename="$codename" -v wanted="$wanted" -v type="$type" '
    function flush() {
      if (deb && !(type == "deb-src" && src) && suites ~ ("(^| )" codename "($|[ -])")) print stanza "\n"
      stanza = ""; deb = src = 0; suites = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { deb = ($0 ~ /[ ]deb( |$)/); src = ($0 ~ /deb-src/); stanza = stanza "Types: " type "\n"; next }
    /^Suites:/ {
      suites = substr($0, 8)
      line = $0
      gsub("(^|[ ])" codename, " " wanted, line)
      sub(/^Suites:[ ]*/, "Suites: ", line)
      stanza = stanza line "\n"
      next
    }
    /^Signed-By:[[:space:]]*$/ { next }
    { stanza = stanza $0 "\n" }
    END { flush() }'
}
