# Packs a Qt style sheet (IN) into a skin file (OUT): ".SHE", the format
# version "1", the sheet's length in bytes as eight hex digits, a line feed,
# then the sheet.
file(READ ${IN} sheet)
string(LENGTH "${sheet}" length)
math(EXPR hex "${length}" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING "${hex}" 2 -1 hex)
string(TOUPPER "${hex}" hex)
string(LENGTH "${hex}" digits)
while(digits LESS 8)
  string(PREPEND hex "0")
  math(EXPR digits "${digits} + 1")
endwhile()
file(WRITE ${OUT} ".SHE1${hex}\n${sheet}")
