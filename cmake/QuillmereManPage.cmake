# cmake -DPROGRAM=path -DNAME=command -DVERSION=x.y.z -DOUT=file.1 -P QuillmereManPage.cmake
# Writes a manual page from the program's --help: the usage lines become the synopsis, the
# first sentence after them the one-line description (whatis and apropos show it, so it is
# whole however many lines of the help it takes), and the whole text the description.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${error}")
endif()
# roff: a backslash is written \e; a line may not start with a dot or an apostrophe.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "\n${help}")
string(SUBSTRING "${help}" 1 -1 help)
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(description "")
set(summary "")
set(in_usage TRUE)
set(in_summary FALSE)
foreach(line IN LISTS lines)
  if(in_usage AND line MATCHES "^(usage: |       )(.*)$")
    string(APPEND synopsis "${CMAKE_MATCH_2}\n")
  else()
    if(in_usage)
      set(in_usage FALSE)
      set(in_summary TRUE)
    endif()
    # The first paragraph's lines, up to a blank or indented line (the options).
    if(in_summary AND (line STREQUAL "" OR line MATCHES "^[ \t]"))
      set(in_summary FALSE)
    endif()
    if(in_summary)
      string(APPEND summary " ${line}")
    endif()
    string(APPEND description "${line}\n")
  endif()
endforeach()
# Its first sentence: up to the first full stop that ends a word.
string(STRIP "${summary}" summary)
string(REPLACE "\\&" "" summary "${summary}")
string(REGEX REPLACE "[.]$" "" summary "${summary}")
string(FIND "${summary}. " ". " stop)
string(SUBSTRING "${summary}" 0 ${stop} summary)
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT} ".TH ${title} 1 \"\" \"Quillmere ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH SYNOPSIS
.nf
${synopsis}.fi
.SH DESCRIPTION
.nf
${description}.fi
.SH SEE ALSO
The README of Quillmere for Linux.
")
