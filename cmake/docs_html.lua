-- A page of docs/ as a page of the release's HTML guide: links to other pages (.md) point
-- at their HTML, a link to a folder at the guide's index, and a link to a file outside
-- docs/ (the sources, which the release does not carry) is left as its text. The page's
-- title is its first heading. The metadata field `depth` is the page's depth below docs/.

local depth = 0

local function outside_docs(path)
  local level = depth
  for part in path:gmatch("[^/]+") do
    if part == ".." then
      level = level - 1
      if level < 0 then
        return true
      end
    elseif part ~= "." then
      level = level + 1
    end
  end
  return false
end

local function link(element)
  local target = element.target
  if target:match("^%a[%w+.-]*:") or target:match("^#") then
    return element
  end
  local path, fragment = target:match("^([^#]*)(.*)$")
  if outside_docs(path) then
    return element.content
  end
  if path:match("/$") then
    path = string.rep("../", depth) .. "index.html"
  else
    path = path:gsub("%.md$", ".html")
  end
  element.target = path .. fragment
  return element
end

local function document(doc)
  depth = tonumber(pandoc.utils.stringify(doc.meta.depth or "0")) or 0
  doc = doc:walk({ Link = link })
  if not doc.meta.pagetitle then
    for _, block in ipairs(doc.blocks) do
      if block.t == "Header" and block.level == 1 then
        doc.meta.pagetitle = pandoc.utils.stringify(block.content)
        break
      end
    end
  end
  return doc
end

return { { Pandoc = document } }
