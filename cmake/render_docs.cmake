# cmake -P render_docs.cmake PANDOC DOCS_DIR OUTPUT_DIR TITLE
# The release's guide: docs/pxhost.md, patches.md, panel.md, framework.md, lv2.md, reference.md and every page of
# docs/modules/, rendered to HTML by pandoc (with cmake/docs_html.lua), the pictures beside
# them, and an index.html linking every page by its title: the host's pages and the
# framework's with its worked examples, then the shipped modules.
set(pandoc "${CMAKE_ARGV3}")
get_filename_component(docs "${CMAKE_ARGV4}" REALPATH)
set(output "${CMAKE_ARGV5}")
set(title "${CMAKE_ARGV6}")
set(filter "${CMAKE_CURRENT_LIST_DIR}/docs_html.lua")
# Tables that wrap; the texts' quotes are byte-exact, so no "smart" curly quotes.
set(style "${CMAKE_CURRENT_LIST_DIR}/docs_html_style.html")
set(worked_examples modules/example.md modules/example_gui.md)

file(REMOVE_RECURSE "${output}")
file(MAKE_DIRECTORY "${output}/modules")

function(render page depth)
  string(REGEX REPLACE "\\.md$" ".html" html "${page}")
  execute_process(
    COMMAND "${pandoc}" --standalone --from markdown-smart --to html5 --lua-filter "${filter}"
            --include-in-header "${style}" --metadata "depth=${depth}"
            --output "${output}/${html}" "${docs}/${page}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pandoc could not render ${docs}/${page}")
  endif()
endfunction()

# One index line: a link to the page, named by its first heading.
function(index_line page result)
  file(STRINGS "${docs}/${page}" heading REGEX "^# " LIMIT_COUNT 1)
  string(REGEX REPLACE "^# " "" heading "${heading}")
  set(${result} "- [${heading}](${page})\n" PARENT_SCOPE)
endfunction()

set(index "# ${title}\n\n")
foreach(page pxhost.md patches.md panel.md framework.md lv2.md reference.md ${worked_examples})
  string(REGEX MATCHALL "/" depth "${page}")
  list(LENGTH depth depth)
  render(${page} ${depth})
  index_line(${page} line)
  string(APPEND index "${line}")
endforeach()
string(APPEND index "\n## Modules\n\n")
file(GLOB modules RELATIVE "${docs}" "${docs}/modules/*.md")
list(REMOVE_ITEM modules ${worked_examples})
list(SORT modules)
foreach(page IN LISTS modules)
  render(${page} 1)
  index_line(${page} line)
  string(APPEND index "${line}")
endforeach()
file(GLOB pictures "${docs}/modules/*.svg")
file(COPY ${pictures} DESTINATION "${output}/modules")
file(GLOB pictures "${docs}/*.png")
file(COPY ${pictures} DESTINATION "${output}")

file(WRITE "${output}/index.md" "${index}")
set(docs "${output}")
render(index.md 0)
file(REMOVE "${output}/index.md")
