# Writes a C++ source holding a file's bytes as kEmbeddedMonoFont / kEmbeddedMonoFontSize.
# Usage: cmake -DINPUT=<font file> -DOUTPUT=<source> -P EmbedFont.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include \"framework/platform/text/EmbeddedFont.h\"\n\nextern const unsigned char kEmbeddedMonoFont[] = {\n${bytes}};\nextern const size_t kEmbeddedMonoFontSize = ${size};\n")
