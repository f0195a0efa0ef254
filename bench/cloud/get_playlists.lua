-- wrk: get_playlists for a random registered device per request.
local bodies = {}
for line in io.lines(os.getenv("BENCH_DEVICES")) do
  local id, key = line:match("([^,]+),([^,]+)")
  bodies[#bodies + 1] = '{"device_id":"' .. id .. '","device_key":"' .. key .. '"}'
end
local headers = { ["Content-Type"] = "application/json" }
local counter = 0
function setup(thread) counter = counter + 1; thread:set("seed", counter) end
function init(args) math.randomseed(os.time() * 100 + (seed or 0)) end
function request()
  return wrk.format("POST", "/api.php?action=get_playlists", headers, bodies[math.random(#bodies)])
end
