# Writes the first entry of each interface's hash chain: the SHA-256 digest of the interface's
# definition text. Run at build time, so an edit of a .hal file changes the digest it ships.
#   cmake -DOUT=<header> -DHAL_DIR=<dir> -P hash_chain.cmake
set(interfaces ITvhalServer ITvhalCallback ITvhalAudioCallback)
set(body "// Generated from the .hal files at build time; do not edit.\n#pragma once\n\n#include <cstdint>\n\n")
string(APPEND body "namespace vendor {\nnamespace quorvel {\nnamespace hardware {\nnamespace tvhalserver {\nnamespace V1_0 {\n\n")
foreach(iface IN LISTS interfaces)
  file(SHA256 ${HAL_DIR}/${iface}.hal digest)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${digest}")
  string(STRIP "${bytes}" bytes)
  string(APPEND body "constexpr uint8_t k${iface}DefinitionDigest[32] = {${bytes}};\n")
endforeach()
string(APPEND body "\n}  // namespace V1_0\n}  // namespace tvhalserver\n}  // namespace hardware\n}  // namespace quorvel\n}  // namespace vendor\n")
# Rewrite only on change, so that dependants rebuild only when a definition changed.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL body)
  file(WRITE ${OUT} "${body}")
endif()
