-- pxhost's `help --manual` as a manual page: its first heading, "pxhost: what it is",
-- becomes the NAME section man and whatis read ("pxhost - what it is"); the other
-- headings are the manual's sections (level 1) and the commands within them (level 2).

local function document(doc)
  local blocks = {}
  local named = false
  for _, block in ipairs(doc.blocks) do
    if block.t == "Header" and block.level == 1 and not named then
      local name, summary = pandoc.utils.stringify(block.content):match("^(%S+): (.*)$")
      table.insert(blocks, pandoc.Header(1, "NAME"))
      table.insert(blocks, pandoc.Para(name .. " - " .. summary))
      named = true
    else
      table.insert(blocks, block)
    end
  end
  doc.blocks = blocks
  return doc
end

return { { Pandoc = document } }
