# Writes a C++ source that holds a file's bytes as an array, for a program that must carry the
# file inside itself (the same bytes on every platform, nothing to install beside it).
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P embed_file.cmake
# The source defines `const unsigned char <name>[]` and `const unsigned long <name>Size`.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "(................................)" "\\1\n" bytes "${bytes}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.part"
    "// Made at build time by cmake/embed_file.cmake from ${name}; not to be edited.\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const unsigned long ${SYMBOL}Size;\n"
    "const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
    "const unsigned long ${SYMBOL}Size = ${size};\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
