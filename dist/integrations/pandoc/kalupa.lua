--[[
kalupa.lua: Kalupa's tables in documents pandoc makes.

A code block of class "kalupa" becomes the table kalupa-convert makes of its
text, with the block's attributes as the converter's options:

    ```{.kalupa header-rows=2 align=LSP merge-cells=true preset=html5}
    Zboží	Cena	Kusů
    ...
    ```

    pandoc --preserve-tabs -L kalupa.lua ceny.md -o ceny.html

An attribute key=value is the option --key=value, key=true is --key and
key=false is --no-key; any option of `kalupa-convert --help` may be given.
With include=FILE the block converts FILE instead of its text, the format
from its name (.csv a CSV file, .html or .htm a page, any other text) unless
input= says it:

    ```{.kalupa include=prices.csv preset=html5}
    ```

Pandoc turns the tabs of a code block into spaces before a filter sees it:
give pandoc --preserve-tabs for tab-separated blocks (an included file is
read as it is). The text goes to the converter as UTF-8 and the markup comes
back as UTF-8 unless from= or to= say otherwise.

For HTML outputs (html, html5, epub, ...) the table is the converter's markup
as it stands, byte for byte what the window writes; for any other output the
block becomes pandoc's own table, read from the converter's Markdown
(--format markdown). A failed conversion stops pandoc with the converter's
message. The converter is kalupa-convert on PATH, or the program the
environment variable KALUPA_CONVERT names.
]]

local converter = os.getenv("KALUPA_CONVERT") or "kalupa-convert"

local function is_html(format)
  return format:match("^html") or format:match("^epub") or format == "revealjs"
      or format == "slidy" or format == "s5" or format == "dzslides" or format == "slideous"
end

-- The block's attributes as the converter's options, in a stable order.
local function options_of(attributes)
  local keys = {}
  for key, _ in pairs(attributes) do
    if key ~= "include" then
      keys[#keys + 1] = key
    end
  end
  table.sort(keys)
  local args = {}
  local given = {}
  for _, key in ipairs(keys) do
    local value = attributes[key]
    given[key] = true
    if value == "true" then
      args[#args + 1] = "--" .. key
    elseif value == "false" then
      args[#args + 1] = "--no-" .. key
    else
      args[#args + 1] = "--" .. key .. "=" .. value
    end
  end
  return args, given
end

local function format_by_name(path)
  local ext = (path:match("%.([^./]+)$") or ""):lower()
  if ext == "csv" then
    return "csv"
  elseif ext == "html" or ext == "htm" then
    return "html"
  end
  return "text"
end

function CodeBlock(block)
  if not block.classes:includes("kalupa") then
    return nil
  end
  local args, given = options_of(block.attributes)
  if not given["from"] then
    args[#args + 1] = "--from=utf-8"
  end
  if not given["to"] then
    args[#args + 1] = "--to=utf-8"
  end
  local html = is_html(FORMAT)
  if not html then
    args[#args + 1] = "--format=markdown"
  end
  local input = block.text
  local include = block.attributes["include"]
  if include then
    if not given["input"] then
      args[#args + 1] = "--input=" .. format_by_name(include)
    end
    args[#args + 1] = "--"
    args[#args + 1] = include
    input = ""
  end
  local ok, markup = pcall(pandoc.pipe, converter, args, input)
  if not ok then
    error("kalupa.lua: " .. converter .. " failed on " .. (include or "a code block") .. ": "
          .. tostring(markup))
  end
  if html then
    return pandoc.RawBlock("html", markup)
  end
  return pandoc.read(markup, "gfm").blocks
end
