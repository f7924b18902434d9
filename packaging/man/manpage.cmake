# Writes a program's manual page from its own --help texts, so the two cannot
# drift: the main help, then (for a program with commands) each command's
# help, each verbatim, then the hand-written sections of SECTIONS.
#   cmake -DPROGRAM=path -DNAME=corvane-cli -DSUMMARY=text -DSECTIONS=file -DOUT=file -P manpage.cmake
foreach(v PROGRAM NAME SUMMARY SECTIONS OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "manpage.cmake needs -D${v}=...")
  endif()
endforeach()

# The program runs by its bare name, found on the PATH, as a user starts it:
# a usage line that repeats the name the program was started by shows that.
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)
function(program_output out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${program_dir}:$ENV{PATH}" ${program_name} ${ARGN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${rc}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Roff for text shown as it is: no filling, no adjusting, every character kept.
function(verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  # A line that starts with a dot or an apostrophe would be a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

program_output(help --help)
program_output(version --version)
string(STRIP "${version}" version)

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" roffname "${NAME}")
verbatim(description "${help}")
set(page ".TH ${title} 1 \"\" \"${version}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${roffname} \\- ${SUMMARY}\n.SH DESCRIPTION\n${description}")

# Commands: the words that follow the program's name in its usage lines.
string(REGEX MATCHALL "${NAME} [a-z][a-z-]*" uses "${help}")
set(commands)
foreach(use ${uses})
  string(REPLACE "${NAME} " "" command "${use}")
  list(APPEND commands ${command})
endforeach()
list(REMOVE_DUPLICATES commands)
if(commands)
  string(APPEND page ".SH COMMANDS\n")
  foreach(command ${commands})
    program_output(command_help ${command} --help)
    verbatim(block "${command_help}")
    string(REPLACE "-" "\\-" roffcommand "${command}")
    string(APPEND page ".SS ${roffcommand}\n${block}")
  endforeach()
endif()

file(READ "${SECTIONS}" sections)
string(APPEND page "${sections}")
file(WRITE "${OUT}" "${page}")
