# Writes a C++ source holding every site file (sites/NN-name/site.toml) as
# velmo::sites::BuiltInFiles(), in the order of their folders. Run with
# -DROOT=<the sites folder> -DOUT=<the source to write> -DFOLDERS=<a,b,...>.
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
set(data "")
set(table "")
set(i 0)
foreach(folder ${FOLDERS})
  file(READ ${ROOT}/${folder}/site.toml hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" body "${body}")
  string(APPEND data "const unsigned char file${i}[] = {\n${body}0};\n")
  string(APPEND table "    {\"${folder}\", {reinterpret_cast<const char*>(file${i}), ${size}}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from the site files; do not edit.
#include \"sites/Sites.h\"

namespace velmo::sites {
namespace {
${data}const BuiltInFile files[] = {
${table}};
}  // namespace

std::span<const BuiltInFile> BuiltInFiles() { return files; }

}  // namespace velmo::sites
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
