# The WiX source of the Windows MSI (windows/main_windows.wxs.in), filled in
# with the version, the codes and a component for each file in
# MW_MSI_CONTENTS (paths relative to the install tree, as Packaging.cmake
# installs them). scripts/package-windows builds the MSI from it with wixl.

# The one code all versions share, by which a newer MSI finds the older one
# installed; never to change.
set(MW_UPGRADE_CODE "5E0F2B71-8C3D-4A6E-9B41-7D2C8F06A913")
set(MAIN_WINDOWS_MSI_VERSION "${PROJECT_VERSION}" CACHE STRING
  "The version the MSI carries: the program's, unless an upgrade test asks for an older one")
set(MW_MSI_VERSION "${MAIN_WINDOWS_MSI_VERSION}")
set(MW_MSI "${PROJECT_BINARY_DIR}/main_windows.wxs")
# Where scripts/package-windows stages the install tree and runs wixl.
set(MW_MSI_ROOT "${PROJECT_BINARY_DIR}/msi-root")

# Codes that follow from what they name, so that the same sources give the same MSI.
function(mw_msi_guid name out)
  string(UUID guid NAMESPACE ${MW_UPGRADE_CODE} NAME "${name}" TYPE SHA1 UPPER)
  set(${out} ${guid} PARENT_SCOPE)
endfunction()

# An identifier WiX accepts, from a path.
function(mw_msi_id prefix path out)
  string(MAKE_C_IDENTIFIER "${path}" id)
  set(${out} "${prefix}_${id}" PARENT_SCOPE)
endfunction()

# The <Directory> and <Component> elements of the files under FOLDER ("" for
# the install folder itself), appended to MW_MSI_FILES; each component's
# reference to MW_MSI_COMPONENTS.
function(mw_msi_folder folder indent)
  set(files "")
  set(folders "")
  foreach(path ${MW_MSI_CONTENTS})
    if(folder STREQUAL "")
      set(rest "${path}")
    elseif(path MATCHES "^${folder}/(.*)$")
      set(rest "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    if(rest MATCHES "^([^/]+)/")
      list(APPEND folders "${CMAKE_MATCH_1}")
    else()
      list(APPEND files "${path}")
    endif()
  endforeach()
  foreach(path ${files})
    mw_msi_id(file "${path}" id)
    mw_msi_guid("component ${path}" guid)
    get_filename_component(name "${path}" NAME)
    string(APPEND MW_MSI_FILES
      "${indent}<Component Id=\"${id}\" Guid=\"${guid}\" Win64=\"yes\">\n"
      "${indent}  <File Id=\"${id}\" Name=\"${name}\" Source=\"${path}\" KeyPath=\"yes\"/>\n"
      "${indent}</Component>\n")
    string(APPEND MW_MSI_COMPONENTS "      <ComponentRef Id=\"${id}\"/>\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(name ${folders})
    if(folder STREQUAL "")
      set(sub "${name}")
    else()
      set(sub "${folder}/${name}")
    endif()
    mw_msi_id(folder "${sub}" id)
    string(APPEND MW_MSI_FILES "${indent}<Directory Id=\"${id}\" Name=\"${name}\">\n")
    mw_msi_folder("${sub}" "${indent}  ")
    string(APPEND MW_MSI_FILES "${indent}</Directory>\n")
  endforeach()
  set(MW_MSI_FILES "${MW_MSI_FILES}" PARENT_SCOPE)
  set(MW_MSI_COMPONENTS "${MW_MSI_COMPONENTS}" PARENT_SCOPE)
endfunction()

list(SORT MW_MSI_CONTENTS)
set(MW_MSI_FILES "")
set(MW_MSI_COMPONENTS "")
mw_msi_folder("" "          ")
mw_msi_guid("product ${MW_MSI_VERSION}" MW_PRODUCT_CODE)
mw_msi_guid("start menu shortcut" MW_SHORTCUT_GUID)
mw_msi_guid("install folder" MW_INSTALL_FOLDER_GUID)
file(RELATIVE_PATH MW_ICON_FROM_ROOT "${MW_MSI_ROOT}" "${MAIN_WINDOWS_ICON}")
# The trailing line ends of the generated lists are the template's.
string(STRIP "${MW_MSI_FILES}" MW_MSI_FILES)
string(PREPEND MW_MSI_FILES "          ")
string(STRIP "${MW_MSI_COMPONENTS}" MW_MSI_COMPONENTS)
string(PREPEND MW_MSI_COMPONENTS "      ")
configure_file(windows/main_windows.wxs.in "${MW_MSI}" @ONLY)

# What wixl 0.101 writes wrong or not at all, set right by these queries,
# which scripts/package-windows runs (msibuild -q, one a line) on the MSI it
# built:
# - the File table's Version of the exe, left empty. A versioned file has no
#   MsiFileHash row: Windows Installer compares versions for it, and hashes
#   only unversioned files;
# - the custom action that sets ARPINSTALLLOCATION, which wixl makes deferred
#   (51 + 2048, run from the script, too late for RegisterProduct) and puts
#   after InstallFinalize whatever its Custom element says: immediate (51),
#   once CostFinalize has resolved INSTALLDIR.
mw_msi_id(file main_windows.exe MW_EXE_FILE_ID)
file(WRITE "${PROJECT_BINARY_DIR}/main_windows.msi-queries"
  "UPDATE `File` SET `Version` = '${MW_FILE_VERSION}' WHERE `File` = '${MW_EXE_FILE_ID}'\n"
  "DELETE FROM `MsiFileHash` WHERE `File_` = '${MW_EXE_FILE_ID}'\n"
  "UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'set_arp_install_location'\n"
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 1001 WHERE `Action` = 'set_arp_install_location'\n")
