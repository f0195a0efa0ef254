-- wrk: add_playlist then delete_playlist of the id it answered, on one device per thread.
local devices = {}
for line in io.lines(os.getenv("BENCH_DEVICES")) do
  local id, key = line:match("([^,]+),([^,]+)")
  devices[#devices + 1] = { id = id, key = key }
end
local headers = { ["Content-Type"] = "application/json" }
local counter = 0
function setup(thread) counter = counter + 1; thread:set("index", counter) end
local device, pending
function init(args)
  device = devices[index]
  pending = {}
end
local function auth()
  return '"device_id":"' .. device.id .. '","device_key":"' .. device.key .. '"'
end
function request()
  local id = table.remove(pending)
  if id then
    return wrk.format("POST", "/api.php?action=delete_playlist", headers,
                      "{" .. auth() .. ',"playlist_id":' .. id .. "}")
  end
  return wrk.format("POST", "/api.php?action=add_playlist", headers,
                    "{" .. auth() .. ',"name":"Bench","type":"m3u","url":"http://bench.example/a.m3u"}')
end
function response(status, headers, body)
  local id = body:match('"playlist_id": (%d+)')
  if id then pending[#pending + 1] = id end
end
