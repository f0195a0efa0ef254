-- wrk: verify_playlist_pin with the right PIN on random protected playlists.
local bodies = {}
for line in io.lines(os.getenv("BENCH_PINS")) do
  local id, key, playlist, pin = line:match("([^,]+),([^,]+),([^,]+),([^,]+)")
  bodies[#bodies + 1] = '{"device_id":"' .. id .. '","device_key":"' .. key ..
                        '","playlist_id":' .. playlist .. ',"pin":"' .. pin .. '"}'
end
local headers = { ["Content-Type"] = "application/json" }
function request()
  return wrk.format("POST", "/api.php?action=verify_playlist_pin", headers,
                    bodies[math.random(#bodies)])
end
