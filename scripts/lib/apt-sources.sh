# shellcheck shell=bash
# The package archive this machine's apt is configured for, read from its own
# configuration (no address is written into the project):
#
#   . scripts/lib/apt-sources.sh
#   mw_release                 # this machine's release, as a codename: bookworm
#   mw_release_entries TYPE    # its entries for that release, as deb822 stanzas of type TYPE

mw_release() {
  # shellcheck disable=SC1091
  (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# Every configured binary entry whose suites belong to this release (the
# release itself, -updates, -security...), from the .sources files and from the
# one-line sources.list, as stanzas of the .sources format with Types: TYPE.
# Asked for deb-src, an entry that already lists its sources gives none.
mw_release_entries() {
  local type=$1 codename
  codename=$(mw_release)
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
  } | awk -v codename="$codename" -v type="$type" '
    function flush() {
      if (deb && !(type == "deb-src" && src) && suites ~ ("(^| )" codename "($|[ -])")) print stanza "\n"
      stanza = ""; deb = src = 0; suites = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { deb = ($0 ~ /[ ]deb( |$)/); src = ($0 ~ /deb-src/); stanza = stanza "Types: " type "\n"; next }
    /^Suites:/ { suites = substr($0, 8) }
    /^Signed-By:[[:space:]]*$/ { next }
    { stanza = stanza $0 "\n" }
    END { flush() }'
}
