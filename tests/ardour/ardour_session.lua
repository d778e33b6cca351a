-- Ardour session with Quillmarrow2, run headless by ardour7-lua (tests/ardour/run-ardour-check.sh), in two
-- runs as a user works: "create" inserts the plug-in on a stereo track, sets and automates parameters, plays
-- and saves; "reload", a new Ardour process, loads the session and checks that the plug-in, its settings and
-- its automation came back. Prints "OK ..." lines; any failed check ends the script with an error.
--   ardour7-lua ardour_session.lua SESSION_DIR create|reload
local dir, mode, name = arg[1], arg[2], "quillmarrow"
local mixIndex, timeIndex = 17, 14 -- VST parameter indices of "Mix" and "Time"

local function mixControl(processor)
  return processor:to_insert():to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, mixIndex), false)
end

local function check(condition, what)
  if not condition then error("FAILED: " .. what) end
  print("OK " .. what)
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")

if mode == "reload" then
  check(load_session(dir, name) ~= nil, "session loaded again")
  local route = Session:route_by_name("Reverb")
  check(not route:isnil(), "track 'Reverb' restored")
  local restored = route:nth_plugin(0)
  check(not restored:isnil() and restored:display_name() == "Quillmarrow2", "Quillmarrow2 restored on the track")
  local time = ARDOUR.LuaAPI.get_processor_param(restored, timeIndex)
  check(math.abs(time - 0.25) < 1e-6, string.format("Time restored (%.6f)", time))
  local al = ARDOUR.LuaAPI.plugin_automation(restored, mixIndex)
  check(al:size() == 5, "Mix automation restored (" .. al:size() .. " points)")
  check(mixControl(restored):automation_state() == ARDOUR.AutoState.Play, "Mix automation state Play restored")
  close_session()
  print("reload passed")
  return
end

local session = create_session(dir, name, 48000)
check(session ~= nil, "session created with the Dummy backend")

local tracks = Session:new_audio_track(2, 2, nil, 1, "Reverb", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Quillmarrow2", ARDOUR.PluginType.LXVST, "")
check(not plugin:isnil(), "plug-in Quillmarrow2 (LXVST) created")
check(track:add_processor_by_index(plugin, 0, nil, true) == 0, "plug-in inserted on track 'Reverb'")
local insert = plugin:to_insert()
check(insert:plugin(0):get_info().creator == "Orvantil", "vendor Orvantil")
local ins, outs = insert:natural_input_streams():n_audio(), insert:natural_output_streams():n_audio()
check(ins == 2 and outs == 2, "2 in / 2 out (got " .. ins .. " / " .. outs .. ")")

check(ARDOUR.LuaAPI.set_processor_param(plugin, timeIndex, 0.25), "Time set to 0.25")

-- Mix automated from 0 to 1 over the first second, played back.
local al, cl, pd = ARDOUR.LuaAPI.plugin_automation(plugin, mixIndex)
check(not al:isnil(), "Mix has an automation list")
local second = Temporal.timecnt_t(Session:nominal_sample_rate())
for i = 0, 4 do
  cl:add(Temporal.timepos_t(0) + second:scale(Temporal.ratio(i, 4)), i / 4, false, true)
end
mixControl(plugin):set_automation_state(ARDOUR.AutoState.Play)
check(al:size() == 5, "5 automation points on Mix")

-- Play half a second: the plug-in processes audio and the automation drives Mix.
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local waited = 0
while Session:transport_sample() < 24000 and waited < 100 do
  ARDOUR.LuaAPI.usleep(20000)
  waited = waited + 1
end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(100000)
local played = Session:transport_sample()
local mix = ARDOUR.LuaAPI.get_processor_param(plugin, mixIndex)
print(string.format("played to sample %d, Mix now %.3f", played, mix))
check(played >= 24000, "transport rolled")
check(mix > 0.3 and mix < 0.9, "automation drove Mix while playing")

Session:save_state("", false, false, false, false, false)
close_session()
print("create passed")
