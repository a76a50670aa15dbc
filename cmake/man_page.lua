-- docs/pxhost.md as a manual page: its first heading, "pxhost: what it is", becomes the
-- NAME section man and whatis read ("pxhost - what it is") and the text below it the
-- DESCRIPTION; every other heading moves one level up, so that the page's sections are
-- the manual's sections.

local function document(doc)
  local blocks = {}
  local named = false
  for _, block in ipairs(doc.blocks) do
    if block.t == "Header" and block.level == 1 and not named then
      local name, summary = pandoc.utils.stringify(block.content):match("^(%S+): (.*)$")
      table.insert(blocks, pandoc.Header(1, "NAME"))
      table.insert(blocks, pandoc.Para(name .. " - " .. summary))
      table.insert(blocks, pandoc.Header(1, "DESCRIPTION"))
      named = true
    elseif block.t == "Header" then
      block.level = math.max(1, block.level - 1)
      table.insert(blocks, block)
    else
      table.insert(blocks, block)
    end
  end
  doc.blocks = blocks
  return doc
end

return { { Pandoc = document } }
