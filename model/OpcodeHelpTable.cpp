// The help prose of the opcodes: each block's paragraphs, then the key lines of the opcodes it
// describes (layout in OpcodeHelpTable.h).
#include "model/OpcodeHelpTable.h"

// Holds help texts as a flat run of slots that GetOpcodeHelpText scans in order: paragraphs, then
// the quoted key lines that share them. A leading apostrophe marks a key line, so no paragraph may
// start with one, and a paragraph after a key line opens a new block. Commas separate slots;
// without one, adjacent literals merge into a single slot. MakeOpcodeHint cuts at the first "|",
// or uses the whole text if there is none. When a key occurs twice, the first wins. No key line
// follows the closing "!", so no lookup returns it.
const char OpcodeHelpTable[OpcodeHelpSlotCount][OpcodeHelpSlotSize] = {
    "This opcode defines which sample file the region will play.|",
    "The value is the path of a WAV or Ogg Vorbis file, usually relative to the folder of the"
    " .sfz file, so that the instrument can be moved together with its samples; both \\ and / "
    "are accepted between folder names. A region without a sample has nothing to play.",
    "The sample sounds at its recorded pitch on the key named by pitch_keycenter, and is "
    "transposed for the other keys of the region's lokey to hikey range by pitch_keytrack. "
    "Loop points stored in the file are used unless loop_mode, loop_start and loop_end say "
    "otherwise.",
    "'sample'",

    "The MIDI channel range, 1 to 16, on which the region responds.|",
    "A note or controller event reaches the region only when its channel lies between lochan "
    "and hichan, both included. The defaults 1 and 16 accept every channel.",
    "Set both to the same channel to tie a region to it: one file can then hold several "
    "instruments, layered or split, each played from its own channel of the keyboard or the "
    "sequencer.",
    "'lochan'",
    "'hichan'",

    "The key range of the region: the lowest and highest MIDI note that play it.|",
    "A region plays when the note number lies between lokey and hikey, both included. Values "
    "are note numbers from 0 to 127 or note names such as c4 (60, middle C), c#4 or db4; the "
    "defaults 0 and 127 cover the whole keyboard.",
    "Regions whose ranges touch make a key split; regions whose ranges overlap sound together"
    " as layers. The range does not set the pitch: pitch_keycenter names the key at which the"
    " sample plays as recorded, and the opcode key sets lokey, hikey and pitch_keycenter to "
    "one note at once.",
    "'lokey'",
    "'hikey'",

    "Sets lokey, hikey and pitch_keycenter to the same note at once: the region plays on that"
    " key only, at the sample's own pitch. Give a note number from 0 to 127 or a note name "
    "such as c4.",
    "'key'",

    "The velocity range of the region: the softest and hardest note-on velocity that play "
    "it.|",
    "A region plays when the velocity of the note lies between lovel and hivel, both included"
    " (0 to 127; defaults 0 and 127, every velocity).",
    "Regions of the same key that split the velocity range between soft, medium and loud "
    "recordings make velocity layers. To blend neighbouring layers rather than switch between"
    " them at one velocity, add a cross-fade with xfin_lovel, xfin_hivel, xfout_lovel and "
    "xfout_hivel.",
    "'lovel'",
    "'hivel'",

    "The range of MIDI controller N within which the region plays.|",
    "Replace N with the controller number, 0 to 127: locc64=64 hicc64=127 plays a region only"
    " while the sustain pedal is down. The choice is made at note-on: the region plays when "
    "the last value received for the controller lies between loccN and hiccN, both included "
    "(0 to 127; defaults 0 and 127). Moving the controller later does not start or stop the "
    "region.",
    "Controller ranges select pedal-down recordings, articulations chosen with the modulation"
    " wheel or a foot switch, and dynamic layers chosen by an expression controller.",
    "'loccN'",
    "'hiccN'",

    "The pitch wheel range within which the region plays.|",
    "The region is chosen at note-on when the last pitch bend value lies between lobend and "
    "hibend, both included. The wheel runs from -8192, fully down, to 8192, fully up, with 0 "
    "at rest; the defaults cover its whole travel.",
    "With a narrow range at one end of the travel, notes played while the wheel is held there"
    " can pick special samples such as falls or bends.",
    "'lobend'",
    "'hibend'",

    "The channel aftertouch range within which the region plays.|",
    "The region is chosen at note-on only when the last channel pressure value lies between "
    "lochanaft and hichanaft, both included (0 to 127; defaults 0 and 127).",
    "Channel aftertouch is one pressure value for the whole channel, sent by keyboards whose "
    "keys are pressed down further after they have struck.",
    "'lochanaft'",
    "'hichanaft'",

    "The lowest polyphonic aftertouch value at which the region plays (0 to 127; default 0). "
    "The region is chosen at note-on only when the pressure of its key is at least lopolyaft "
    "and at most hipolyaft.",
    "'lopolyaft'",

    "The highest polyphonic aftertouch value at which the region plays (0 to 127; default "
    "127). With lopolyaft it sets the range of key pressure that the region responds to; few "
    "keyboards send pressure per key.",
    "'hipolyaft'",

    "The random range of the region: at each note a random number from 0 to 1 decides which "
    "regions play.|",
    "For every note the player draws one random number between 0 and 1; a region plays when "
    "that number is at least lorand and below hirand (defaults 0 and 1: always).",
    "Regions of one key whose ranges share the interval, such as 0 to 0.33, 0.33 to 0.66 and "
    "0.66 to 1, play in random turns, which hides the machine-gun effect of one sample "
    "repeated. Give them ranges without gaps or overlaps so that exactly one plays; for a "
    "fixed order use seq_length and seq_position instead.",
    "'lorand'",
    "'hirand'",

    "The host tempo range, in beats per minute, within which the region plays.|",
    "The region plays only while the tempo of the host lies between lobpm and hibpm (0 to 500"
    " BPM; defaults 0 and 500, every tempo).",
    "It chooses among loops or phrases recorded at different tempos, so that the recording "
    "nearest the song's tempo is played.",
    "'lobpm'",
    "'hibpm'",

    "The length of the round-robin sequence that the region belongs to.|",
    "The player counts the notes that reach the regions of a sequence; the region whose "
    "seq_position equals the count plays, and the count starts again after seq_length notes "
    "(1 to 100; default 1, no sequence).",
    "With four recordings of the same note, give all four regions seq_length=4 and "
    "seq_position 1, 2, 3 and 4: they then play in turn. Give the regions of one sequence the"
    " same key and velocity range. For a random choice instead of a fixed cycle use lorand "
    "and hirand.",
    "'seq_length'",

    "The place of the region in its round-robin sequence, from 1 to seq_length.|",
    "Each note that reaches the sequence advances its counter by one, and the region plays "
    "when the counter equals its seq_position (1 to 100; default 1, the first note of the "
    "cycle).",
    "Number the regions of one sequence 1, 2, 3 and so on up to their common seq_length, "
    "without gaps, or some notes of the cycle will find no region to play.",
    "'seq_position'",

    "The range of keys that act as key switches.|",
    "Keys from sw_lokey to sw_hikey (note numbers 0 to 127 or note names) do not play the "
    "regions: they select articulations. The last key pressed in this range is remembered, "
    "and the regions whose sw_last equals it are enabled.",
    "Place the switch range outside the playing range, usually below the instrument's lowest "
    "note, and give all regions the same range, most simply in their group.",
    "'sw_lokey'",
    "'sw_hikey'",

    "The key switch that enables the region: the last key pressed in the sw_lokey to sw_hikey"
    " range must equal it.|",
    "This is the latching key switch: press the switch key once and the region stays enabled "
    "until another key of the switch range is pressed (0 to 127; default 0).",
    "Give each articulation (sustain, staccato, pizzicato and so on) its own sw_last key. "
    "Until the first switch key has been pressed, no articulation is selected and regions "
    "that need one stay silent.",
    "'sw_last'",

    "The region plays only while this key is held down.|",
    "Unlike sw_last, sw_down does not latch: the region is enabled only if the key (note "
    "number 0 to 127 or note name) is held when the note starts. The key should lie in the "
    "sw_lokey to sw_hikey range.",
    "It suits momentary variations, such as growls, falls or harmonics played while a switch "
    "key is kept down; the normal articulation uses sw_up with the same key.",
    "'sw_down'",

    "The region plays only while this key is not held down.|",
    "sw_up is the counterpart of sw_down (note number 0 to 127 or note name). Give it to the "
    "regions of the normal articulation: they sound while the switch key is up and stay "
    "silent while it is down and the sw_down regions take over.",
    "'sw_up'",

    "The region plays only when the previous note played was this key.|",
    "The player remembers the number of the last note-on; a region with sw_previous plays "
    "only when that note equals it (0 to 127). When it is not set, the previous note does not"
    " matter.",
    "It lets an instrument choose true legato transitions recorded from one particular note "
    "to another. Unlike sw_last, the note need not lie in the key switch range.",
    "'sw_previous'",

    "Chooses the velocity the region plays with: that of the current note or that of the "
    "previous one.|",
    "Values: current | previous. With current (the default) the region uses the velocity of "
    "the note that starts it. With previous it takes the velocity of the note played before.",
    "Legato transition samples often use previous: the connecting note is commonly played "
    "softer, and borrowing the earlier velocity keeps the phrase at an even loudness.",
    "'sw_vel'",

    "What starts the region: a pressed key, a released key, or the first note or a legato "
    "note.|",
    "attack (the default) plays the region when a key is pressed. release plays it when the "
    "key is let go; this is how release samples, such as key-off noise or the tail of a hall,"
    " are added, and rt_decay makes them quieter the longer the key was held.",
    "first plays only when no other key is held and legato only when another key is still "
    "held, so that an instrument can switch between attack samples and legato transition "
    "samples by itself.",
    "'trigger'",

    "The exclusive group number of the region, used with off_by to silence other regions.|",
    "When a region starts, every playing region whose off_by equals its group is turned off, "
    "as that region's off_mode says (whole numbers from 0; default 0, no group).",
    "The classic use is the hi-hat: the closed hi-hat has group=1, the open one group=2 "
    "off_by=1, so striking the closed hi-hat chokes the ringing open one. With group=1 "
    "off_by=1 on all regions, every new note stops the one before, as on a monophonic "
    "instrument.",
    "'group'",

    "The group whose regions turn this region off when they start.|",
    "A playing region is stopped when a region whose group equals its off_by starts (whole "
    "numbers from 0; default 0, never turned off). How it stops is set by off_mode.",
    "Choke groups use it for open and closed hi-hats, muted and open strings, and any sound "
    "that must end when another begins.",
    "'off_by'",

    "How the region stops when another group turns it off: fast or normal.|",
    "Values: fast | normal. fast (the default) stops the sound at once, with only a very "
    "short fade so that it does not click.",
    "normal lets the region go into the release of its amplifier envelope, as if its key had "
    "been let go, so that ampeg_release sets how long it takes to fade out.",
    "'off_mode'",

    "Plays the region without a note when MIDI controller N moves into this range.|",
    "Replace N with the controller number. When a value of the controller arrives that lies "
    "between on_loccN and on_hiccN (0 to 127), the region starts although no key was pressed."
    " Both are unset by default, and a region without them plays from notes only.",
    "Typical uses are pedal noises, for example the sound of the sustain pedal going down "
    "(on_locc64=64 on_hicc64=127), and other sounds started from a controller.",
    "'on_loccN'",
    "'on_hiccN'",

    "The time, in seconds, between the note-on and the start of the region.|",
    "The region waits this long before it starts to play (0 to 100 seconds; default 0). If "
    "the key is released before the time is up, the region does not play at all.",
    "A short delay on one of several stacked layers gives a less mechanical, thicker onset; "
    "delay_random and delay_ccN add random and controlled amounts to the delay.",
    "'delay'",

    "Adds a random delay to the start of the region, between 0 and this value in seconds, "
    "chosen for every note (0 to 100; default 0). A few milliseconds loosen the timing of "
    "layered or repeated notes.",
    "'delay_random'",

    "Extra delay, in seconds, added when MIDI controller N is at its maximum.|",
    "Replace N with the controller number. The added delay grows with the controller's value,"
    " from none at 0 to the full amount at 127 (0 to 100 seconds; default 0).",
    "It adds to delay and delay_random; as with delay, a key released before the region has "
    "started leaves it silent.",
    "'delay_ccN'",

    "The position in the sample, in sample frames, at which playback starts.|",
    "0 (the default) starts at the beginning of the file. The value counts frames at the "
    "file's own sample rate, so 44100 skips one second of a sample recorded at 44.1 kHz. "
    "There is no upper limit, but an offset beyond end leaves nothing to play.",
    "A small offset skips silence or noise before the attack; a larger one starts past the "
    "attack for a softer onset. offset_random and offset_ccN add to it.",
    "'offset'",

    "Adds a random amount, in sample frames, between 0 and this value to the start offset of "
    "every note (0 and up; default 0). Small random offsets vary the attack of repeated "
    "notes.",
    "'offset_random'",

    "Extra start offset, in sample frames, added when MIDI controller N is at its maximum.|",
    "Replace N with the controller number. The value of the controller at note-on scales the "
    "amount, from nothing at 0 to the full value at 127, and the result adds to offset and "
    "offset_random (0 and up; default 0).",
    "A controller can so move the start past the attack to soften notes, or pick a point "
    "inside a long recording.",
    "'offset_ccN'",

    "The last sample frame that the region plays.|",
    "Playback stops at this frame, counted from the start of the file at its own sample rate,"
    " even when the file is longer. Leave it unset to play the whole file.",
    "It cuts off an unwanted tail or noise at the end of a recording, and together with "
    "offset picks one part of a file that holds several sounds in a row.",
    "'end'",

    "The number of times the sample is played before the region stops.|",
    "The sample is played from start to end this many times in a row, without restarting the "
    "envelopes, and the region behaves as a one-shot: the note-off does not stop it (0 and "
    "up).",
    "count is the short name of loop_count; a file that uses count sets loop_count.",
    "'count'",

    "How the sample loops: no_loop, one_shot, loop_continuous or loop_sustain.|",
    "no_loop plays the sample once, to its end or until the release after the note-off is "
    "over. one_shot plays the whole sample and ignores the note-off, as suits drums and "
    "percussion. loop_continuous repeats the part between loop_start and loop_end for as long"
    " as the region sounds, release included. loop_sustain repeats it while the key is held "
    "and then plays on past the loop to the end of the sample.",
    "When loop_mode is not set, players use loop_continuous for a sample file that holds loop"
    " points and no_loop for one without them.",
    "'loop_mode'",

    "The first sample frame of the loop.|",
    "With loop_end it marks the part of the sample that repeats when loop_mode is "
    "loop_continuous or loop_sustain. It counts frames from the start of the file (0 and up)."
    " When it is not set, the loop start stored in the file is used.",
    "Good loop points lie on matching points of the waveform, ideally at zero crossings with "
    "the same slope, so that the jump from loop_end back to loop_start does not click.",
    "'loop_start'",

    "The last sample frame of the loop.|",
    "While the loop is active, playback jumps from this frame back to loop_start. It counts "
    "frames from the start of the file and must lie after loop_start and within the file (0 "
    "and up).",
    "When it is not set, the loop end stored in the file is used; a sample without stored "
    "loop points needs both loop_start and loop_end to loop.",
    "'loop_end'",

    "Synchronises the start of the region to the host's beat, in beats.|",
    "With a value above 0, a played note does not start the region at once but on the next "
    "multiple of this many beats of the host's song position (0 to 32 beats; default 0, no "
    "synchronisation). Fractions such as 0.5 for half a beat are allowed.",
    "It keeps drum loops and rhythmic phrases in time with the song; sync_offset shifts the "
    "beat on which they start.",
    "'sync_beats'",

    "Shifts the beat synchronisation of sync_beats, in beats.|",
    "When sync_beats is set, the region starts on the multiples of sync_beats plus this "
    "offset (0 to 32 beats; default 0).",
    "With sync_beats=4 and sync_offset=1 a phrase starts on the second beat of each bar of "
    "four beats.",
    "'sync_offset'",

    "Transposes the region, in semitones.|",
    "The whole region plays this many semitones higher for positive values or lower for "
    "negative ones; 12 is one octave (-127 to 127; default 0).",
    "Use it to move a sample to its place without changing the key mapping, or to build "
    "octave layers from the same samples; for fine tuning use tune.",
    "'transpose'",

    "Fine tuning of the region, in cents: hundredths of a semitone.|",
    "Raises the pitch of the region for positive values or lowers it for negative ones, by up"
    " to 100 cents, one semitone (-100 to 100; default 0).",
    "It corrects samples recorded slightly out of tune, or detunes stacked layers against "
    "each other for a fuller sound; larger steps belong to transpose.",
    "'tune'",

    "The key at which the sample plays at its original pitch.|",
    "Notes above and below this key transpose the sample by pitch_keytrack cents per key, "
    "normally one semitone, so it should name the note that was recorded. Give a note number "
    "from 0 to 127 or a note name; the default 60 is c4, middle C.",
    "The opcode key sets pitch_keycenter together with lokey and hikey.",
    "'pitch_keycenter'",

    "How much the pitch follows the keyboard, in cents per key.|",
    "The pitch changes by this many cents for every key away from pitch_keycenter (-1200 to "
    "1200; default 100, one semitone per key as on any keyboard instrument).",
    "0 gives every key the same pitch, as wanted for drums and effects spread over several "
    "keys; 50 gives quarter tones; negative values turn the keyboard upside down.",
    "'pitch_keytrack'",

    "Changes the pitch with the note-on velocity, in cents: the full amount at velocity 127, "
    "less for softer notes (-9600 to 9600; default 0). A few cents imitate the slight "
    "sharpness of hard-struck strings and drums.",
    "'pitch_veltrack'",

    "Random detuning of every note, in cents: each note plays up to this many cents higher or"
    " lower, chosen anew each time (0 to 9600; default 0). A few cents make repeated notes "
    "and layers sound less static.",
    "'pitch_random'",

    "The pitch change, in cents, when the pitch wheel is pushed fully up.|",
    "200 (the default) bends up by two semitones, 1200 by an octave (-4800 to 4800). A "
    "negative value makes the wheel lower the pitch when it is pushed up.",
    "Between rest and the end of its travel, the wheel changes the pitch in proportion, in "
    "steps set by bend_step; the downward direction is set by bend_down.",
    "'bend_up'",

    "The pitch change, in cents, when the pitch wheel is pulled fully down.|",
    "The value is normally negative: -200 (the default) bends down by two semitones, -1200 by"
    " an octave (-4800 to 4800).",
    "Set it apart from bend_up for instruments that bend more in one direction than the "
    "other, such as a guitar whose strings can only be bent up.",
    "'bend_down'",

    "The step size of pitch bends, in cents (1 to 1200; default 1, a smooth bend). Larger "
    "steps make the wheel move the pitch in stairs, for example 100 for semitone steps.",
    "'bend_step'",

    "The time, in seconds, from the note-on to the start of the pitch envelope's attack (0 to"
    " 100; default 0). Until then the envelope stays at its start level.",
    "'pitcheg_delay'",

    "The level, in percent of the envelope's peak, at which the pitch envelope's attack "
    "begins (0 to 100; default 0). At that level the pitch is moved by this share of "
    "pitcheg_depth.",
    "'pitcheg_start'",

    "The time, in seconds, that the pitch envelope takes to rise from its start level to its "
    "peak after the delay (0 to 100; default 0, at once).",
    "'pitcheg_attack'",

    "The time, in seconds, that the pitch envelope stays at its peak after the attack, before"
    " the decay begins (0 to 100; default 0).",
    "'pitcheg_hold'",

    "The time, in seconds, that the pitch envelope takes to fall from its peak to the sustain"
    " level (0 to 100; default 0). It has an effect only when pitcheg_sustain is below 100.",
    "'pitcheg_decay'",

    "The level, in percent of the peak, at which the pitch envelope stays while the key is "
    "held (0 to 100; default 100). At 100 the full pitcheg_depth stays applied for as long as"
    " the note is held.",
    "'pitcheg_sustain'",

    "The time, in seconds, that the pitch envelope takes to return to zero after the note-off"
    " (0 to 100; default 0).",
    "'pitcheg_release'",

    "The depth of the pitch envelope, in cents: how far its peak moves the pitch.|",
    "At the envelope's peak the pitch is raised by this many cents, or lowered for a negative"
    " value; the other stages give a share of it (-12000 to 12000; default 0, no effect). "
    "1200 cents are one octave. Without a depth the other pitch envelope opcodes do nothing.",
    "Typical uses are a short swoop into the note at the attack of brass and synthesizer "
    "sounds, and the falling pitch of electronic drums: a fast attack, a short decay and a "
    "low sustain. pitcheg_vel2depth lets velocity deepen or soften the effect.",
    "'pitcheg_depth'",

    "Changes the pitch envelope's delay time with the note-on velocity, in seconds: the full "
    "amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'pitcheg_vel2delay'",

    "Changes the pitch envelope's attack time with the note-on velocity, in seconds: the full"
    " amount is added at velocity 127, less for softer notes (-100 to 100; default 0). A "
    "negative value makes hard notes reach the peak sooner.",
    "'pitcheg_vel2attack'",

    "Changes the pitch envelope's hold time with the note-on velocity, in seconds: the full "
    "amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'pitcheg_vel2hold'",

    "Changes the pitch envelope's decay time with the note-on velocity, in seconds: the full "
    "amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'pitcheg_vel2decay'",

    "Changes the pitch envelope's sustain level with the note-on velocity, in percent: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'pitcheg_vel2sustain'",

    "Changes the pitch envelope's release time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'pitcheg_vel2release'",

    "Changes the depth of the pitch envelope with the note-on velocity, in cents added at "
    "velocity 127 and less for softer notes (-12000 to 12000; default 0), so that harder "
    "notes get a wider pitch sweep.",
    "'pitcheg_vel2depth'",

    "The time, in seconds, from the note-on to the start of the pitch LFO (0 to 100; default "
    "0). Vibrato that sets in only on held notes sounds natural on strings, winds and voices.",
    "'pitchlfo_delay'",

    "The time, in seconds, that the pitch LFO takes to grow from nothing to its full depth "
    "once it has started (0 to 100; default 0, at once).",
    "'pitchlfo_fade'",

    "The speed of the pitch LFO, the vibrato, in hertz.|",
    "The LFO moves the pitch up and down this many times per second (0 to 20 Hz; default 0, "
    "no vibrato). Natural vibrato lies around 4 to 7 Hz.",
    "How far the pitch moves is set by pitchlfo_depth; pitchlfo_freqccN, pitchlfo_freqchanaft"
    " and pitchlfo_freqpolyaft change the speed while playing.",
    "'pitchlfo_freq'",

    "The depth of the pitch LFO, the vibrato, in cents.|",
    "The pitch swings this many cents above and below the played pitch (-1200 to 1200; "
    "default 0, no vibrato); negative values invert the phase of the wave. A gentle vibrato "
    "needs 10 to 30 cents.",
    "While playing, the depth can be increased with pitchlfo_depthccN (the modulation wheel "
    "is controller 1), pitchlfo_depthchanaft and pitchlfo_depthpolyaft; pitchlfo_delay and "
    "pitchlfo_fade let it set in after the attack.",
    "'pitchlfo_depth'",

    "Vibrato depth, in cents, added to pitchlfo_depth when MIDI controller N is at its "
    "maximum (-1200 to 1200; default 0). Replace N with the controller number: "
    "pitchlfo_depthcc1=50 puts vibrato on the modulation wheel.",
    "'pitchlfo_depthccN'",

    "Vibrato depth, in cents, added to pitchlfo_depth at full channel aftertouch (-1200 to "
    "1200; default 0): pressing the keys harder deepens the vibrato.",
    "'pitchlfo_depthchanaft'",

    "Vibrato depth, in cents, added to pitchlfo_depth at full polyphonic aftertouch (-1200 to"
    " 1200; default 0), so that the pressure of each key deepens its own vibrato.",
    "'pitchlfo_depthpolyaft'",

    "Change of the pitch LFO's speed, in hertz, when MIDI controller N is at its maximum "
    "(-200 to 200; default 0). Replace N with the controller number.",
    "'pitchlfo_freqccN'",

    "Change of the pitch LFO's speed, in hertz, at full channel aftertouch (-200 to 200; "
    "default 0): pressing the keys harder can quicken the vibrato.",
    "'pitchlfo_freqchanaft'",

    "Change of the pitch LFO's speed, in hertz, at full polyphonic aftertouch of the key "
    "(-200 to 200; default 0).",
    "'pitchlfo_freqpolyaft'",

    "The type of the region's filter: low-pass, high-pass, band-pass or band-reject, with one"
    " or two poles.|",
    "lpf_1p and hpf_1p are gentle one-pole low-pass and high-pass filters that slope by 6 dB "
    "per octave. lpf_2p (the default) and hpf_2p are two-pole low-pass and high-pass filters "
    "that slope by 12 dB per octave and respond to resonance. bpf_2p lets a band around the "
    "cutoff through; brf_2p removes one.",
    "The filter works only when cutoff is set. Its cutoff is then moved by fil_keytrack, "
    "fil_veltrack, fil_random, the controller opcodes and the filter envelope and LFO.",
    "'fil_type'",

    "The cutoff frequency of the region's filter, in hertz.|",
    "Setting cutoff switches the filter on; a region without it is not filtered at all, so "
    "there is no default (0 to 20000 Hz). For a low-pass filter the cutoff is where the high "
    "frequencies begin to be removed: lower values give a darker, more muffled sound. The "
    "kind of filter is fil_type.",
    "Everything that moves the filter (fil_keytrack, fil_veltrack, cutoff_ccN, "
    "cutoff_chanaft, the filter envelope through fileg_depth and the filter LFO through "
    "fillfo_depth) is given in cents relative to this frequency: 1200 cents double it, -1200 "
    "cents halve it.",
    "'cutoff'",

    "Moves the filter cutoff with MIDI controller N, in cents at the controller's maximum.|",
    "Replace N with the controller number. At controller value 127 the cutoff is raised by "
    "this many cents, or lowered for a negative value, and by less at lower values (-9600 to "
    "9600; default 0).",
    "1200 cents are one octave, so cutoff_cc1=2400 lets the modulation wheel open the filter "
    "by two octaves. The filter must be on: set cutoff as well.",
    "'cutoff_ccN'",

    "Moves the filter cutoff with channel aftertouch, in cents at full pressure (-9600 to "
    "9600; default 0): pressing the keys harder can brighten or darken the sound.",
    "'cutoff_chanaft'",

    "Moves the filter cutoff with polyphonic aftertouch, in cents at full pressure of the key"
    " (-9600 to 9600; default 0), so that each key's pressure shapes its own tone.",
    "'cutoff_polyaft'",

    "The resonance of the filter, in decibels: a boost of the frequencies around the cutoff.|",
    "At 0 (the default) the filter has no peak. Higher values emphasise the frequencies at "
    "the cutoff for a sharper, more nasal or whistling sound, the typical sound of "
    "synthesizer filters; the usual range goes up to 40 dB.",
    "Resonance works with the two-pole filter types lpf_2p, hpf_2p, bpf_2p and brf_2p; the "
    "one-pole types ignore it. Strong resonance with a moving cutoff, from the filter "
    "envelope or a controller, gives the classic filter sweep.",
    "'resonance'",

    "How much the filter cutoff follows the keyboard, in cents per key.|",
    "For every key above fil_keycenter the cutoff rises by this many cents, and for every key"
    " below it falls (0 to 1200; default 0, the same cutoff on all keys).",
    "At 100 the cutoff moves exactly with the pitch, which keeps the tone colour even across "
    "the keyboard; lower values let high notes sound darker, as on many acoustic instruments.",
    "'fil_keytrack'",

    "The key at which fil_keytrack leaves the filter cutoff unchanged (0 to 127; default 60, "
    "middle C). Keys above it raise the cutoff and keys below lower it; the value is a note "
    "number.",
    "'fil_keycenter'",

    "How much the filter cutoff follows the note-on velocity, in cents.|",
    "At velocity 127 the cutoff is moved by this many cents, and by less for softer notes "
    "(-9600 to 9600; default 0).",
    "A positive value makes hard notes brighter, as with most acoustic instruments; with one "
    "velocity layer, fil_veltrack together with amp_veltrack is one of the most effective "
    "ways to make a sample respond to the touch.",
    "'fil_veltrack'",

    "Random change of the filter cutoff for every note, in cents up to this value (0 to 9600;"
    " default 0). A little variation keeps repeated notes from sounding identical.",
    "'fil_random'",

    "The time, in seconds, from the note-on to the start of the filter envelope's attack (0 "
    "to 100; default 0). Until then the envelope stays at its start level.",
    "'fileg_delay'",

    "The level, in percent of the envelope's peak, at which the filter envelope's attack "
    "begins (0 to 100; default 0). At that level the cutoff is moved by this share of "
    "fileg_depth.",
    "'fileg_start'",

    "The time, in seconds, that the filter envelope takes to rise from its start level to its"
    " peak after the delay (0 to 100; default 0, at once).",
    "'fileg_attack'",

    "The time, in seconds, that the filter envelope stays at its peak after the attack, "
    "before the decay begins (0 to 100; default 0).",
    "'fileg_hold'",

    "The time, in seconds, that the filter envelope takes to fall from its peak to the "
    "sustain level (0 to 100; default 0). It has an effect only when fileg_sustain is below "
    "100.",
    "'fileg_decay'",

    "The level, in percent of the peak, at which the filter envelope stays while the key is "
    "held (0 to 100; default 100). At 100 the full fileg_depth stays applied for as long as "
    "the note is held.",
    "'fileg_sustain'",

    "The time, in seconds, that the filter envelope takes to return to zero after the "
    "note-off (0 to 100; default 0).",
    "'fileg_release'",

    "The depth of the filter envelope, in cents: how far its peak moves the filter cutoff.|",
    "At the envelope's peak the cutoff is raised by this many cents, or lowered for a "
    "negative value; the other stages give a share of it (-12000 to 12000; default 0, no "
    "effect). 1200 cents are one octave. The filter must be on (cutoff set) for the envelope "
    "to be heard.",
    "A fast attack, a medium decay and a lower sustain with a positive depth give the bright "
    "start and darker body of plucked and brass sounds; fileg_vel2depth lets harder notes "
    "open the filter further.",
    "'fileg_depth'",

    "Changes the filter envelope's delay time with the note-on velocity, in seconds: the full"
    " amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'fileg_vel2delay'",

    "Changes the filter envelope's attack time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0). A "
    "negative value makes hard notes open the filter sooner.",
    "'fileg_vel2attack'",

    "Changes the filter envelope's hold time with the note-on velocity, in seconds: the full "
    "amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'fileg_vel2hold'",

    "Changes the filter envelope's decay time with the note-on velocity, in seconds: the full"
    " amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'fileg_vel2decay'",

    "Changes the filter envelope's sustain level with the note-on velocity, in percent: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'fileg_vel2sustain'",

    "Changes the filter envelope's release time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'fileg_vel2release'",

    "Changes the depth of the filter envelope with the note-on velocity, in cents added at "
    "velocity 127 and less for softer notes (-12000 to 12000; default 0), so that harder "
    "notes sound brighter.",
    "'fileg_vel2depth'",

    "The time, in seconds, from the note-on to the start of the filter LFO (0 to 100; default"
    " 0).",
    "'fillfo_delay'",

    "The time, in seconds, that the filter LFO takes to grow from nothing to its full depth "
    "once it has started (0 to 100; default 0, at once).",
    "'fillfo_fade'",

    "The speed of the filter LFO, in hertz: how many times per second it sweeps the cutoff up"
    " and down (0 to 20; default 0). Slow rates give a gentle movement, fast ones a wah-like "
    "flutter.",
    "'fillfo_freq'",

    "The depth of the filter LFO, in cents: how far it moves the filter cutoff.|",
    "The cutoff swings this many cents above and below its value (-1200 to 1200; default 0, "
    "no effect); negative values invert the phase of the wave. The filter must be on, with "
    "cutoff set.",
    "The speed is fillfo_freq. fillfo_depthccN, fillfo_depthchanaft and fillfo_depthpolyaft "
    "add depth while playing, and fillfo_delay and fillfo_fade let the movement start after "
    "the attack.",
    "'fillfo_depth'",

    "Filter LFO depth, in cents, added to fillfo_depth when MIDI controller N is at its "
    "maximum (-1200 to 1200; default 0). Replace N with the controller number.",
    "'fillfo_depthccN'",

    "Filter LFO depth, in cents, added to fillfo_depth at full channel aftertouch (-1200 to "
    "1200; default 0).",
    "'fillfo_depthchanaft'",

    "Filter LFO depth, in cents, added to fillfo_depth at full polyphonic aftertouch of the "
    "key (-1200 to 1200; default 0).",
    "'fillfo_depthpolyaft'",

    "Change of the filter LFO's speed, in hertz, when MIDI controller N is at its maximum "
    "(-200 to 200; default 0). Replace N with the controller number.",
    "'fillfo_freqccN'",

    "Change of the filter LFO's speed, in hertz, at full channel aftertouch (-200 to 200; "
    "default 0).",
    "'fillfo_freqchanaft'",

    "Change of the filter LFO's speed, in hertz, at full polyphonic aftertouch of the key "
    "(-200 to 200; default 0).",
    "'fillfo_freqpolyaft'",

    "The volume of the region, in decibels.|",
    "0 (the default) plays the sample at its recorded level; -6 dB halves the amplitude, -144"
    " dB is silence, and up to 6 dB of boost is allowed. Use it to balance regions and layers"
    " against each other; velocity, the amplifier envelope and gain_ccN act on top of it.",
    "'volume'",

    "The position of the region in the stereo field, in percent: -100 left, 0 centre, 100 "
    "right.|",
    "A mono sample is placed between the speakers (-100 to 100; default 0, centre). For a "
    "stereo sample pan shifts the balance between its two channels; to narrow a stereo image "
    "use width, and to move the narrowed image use position.",
    "'pan'",

    "The stereo width of a stereo sample, in percent.|",
    "100 plays the two channels as recorded, 0 mixes them to mono, values in between narrow "
    "the image and negative values swap left and right (-100 to 100). Players treat a region "
    "without width as 100, the full stereo image; mono samples are not affected. position "
    "then places the narrowed image.",
    "'width'",

    "The place of a stereo sample in the stereo field, in percent: -100 left, 0 centre, 100 "
    "right.|",
    "Where pan shifts the balance of the two channels, position moves the whole stereo image "
    "once width has narrowed it (-100 to 100; default 0). For example width=50 position=-50 "
    "puts a narrowed piano image on the left side.",
    "'position'",

    "How much the volume follows the keyboard, in decibels per key away from amp_keycenter "
    "(-96 to 2; default 0). A small negative value makes keys above amp_keycenter quieter and"
    " keys below it louder.",
    "'amp_keytrack'",

    "The key at which amp_keytrack leaves the volume unchanged (0 to 127; default 60, middle "
    "C). The value is a note number.",
    "'amp_keycenter'",

    "How much the volume follows the note-on velocity, in percent.|",
    "At 100 (the default) soft notes are much quieter than loud ones; at 0 every note plays "
    "at the same volume, whatever its velocity; negative values make soft notes louder than "
    "hard ones (-100 to 100).",
    "Use 0 for organs and for velocity layers whose recordings already carry the dynamics, or"
    " a value between 0 and 100 to narrow the range of loudness. The shape of the response "
    "can be drawn point by point with amp_velcurve_N.",
    "'amp_veltrack'",

    "A point of the velocity curve: the amplitude, from 0 to 1, of a note with velocity N.|",
    "Replace N with a velocity from 1 to 127, for example amp_velcurve_64=0.5. Each opcode "
    "fixes the gain for one velocity and the velocities between the given points are joined "
    "by straight lines; the curve usually ends with amp_velcurve_127=1. It replaces the "
    "standard response that amp_veltrack gives.",
    "'amp_velcurve_1'",
    "'amp_velcurve_127'",

    "Random variation of the region's volume, in decibels up to this value, chosen for every "
    "note (0 to 24; default 0). A decibel or two keeps repeated notes from sounding "
    "mechanical.",
    "'amp_random'",

    "For release samples: how fast their volume falls the longer the key was held, in "
    "decibels per second.|",
    "Only regions with trigger=release use it. The release sample is lowered by this many "
    "decibels for every second between the note-on and the note-off (0 to 200; default 0, no "
    "change), so that after a long-held note, whose sound has mostly died away, the release "
    "noise or room tail is quieter too.",
    "'rt_decay'",

    "The output of the player to which the region is sent, for players and hosts with several"
    " audio outputs (0 to 1024; default 0, the first output). It lets parts of a drum kit be "
    "mixed separately.",
    "'output'",

    "Changes the volume with MIDI controller N, in decibels reached at the controller's "
    "maximum and less at lower values (-144 to 48; default 0). Replace N with the controller "
    "number: gain_cc1=6 lets the modulation wheel raise the region by up to 6 dB.",
    "'gain_ccN'",

    "The keys over which the region fades in: silent at xfin_lokey, full volume from "
    "xfin_hikey up.|",
    "Between the two keys the volume rises along the curve chosen by xf_keycurve (note "
    "numbers 0 to 127; default 0 for both, no fade). Overlap the fade-in with the "
    "neighbouring region's fade-out, xfout_lokey and xfout_hikey, to cross-fade between two "
    "samples over a few keys instead of switching at one key.",
    "'xfin_lokey'",
    "'xfin_hikey'",

    "The keys over which the region fades out: full volume up to xfout_lokey, silent from "
    "xfout_hikey up (note numbers 0 to 127; default 127 for both, no fade). Pair it with the "
    "next region's xfin_lokey and xfin_hikey over the same keys; the curve is xf_keycurve.",
    "'xfout_lokey'",
    "'xfout_hikey'",

    "The curve of the key cross-fades: power (the default) keeps the loudness even through "
    "the fade, which suits unrelated recordings; gain fades the amplitude in a straight line,"
    " which suits phase-aligned samples of one source.",
    "'xf_keycurve'",

    "The velocities over which the region fades in: silent at xfin_lovel, full volume from "
    "xfin_hivel up.|",
    "Between the two velocities the volume rises along the curve chosen by xf_velcurve (0 to "
    "127; default 0 for both, no fade). When a soft layer fades out where the louder layer "
    "fades in (xfout_lovel and xfout_hivel), the dynamics change smoothly instead of in "
    "audible steps between layers.",
    "'xfin_lovel'",
    "'xfin_hivel'",

    "The velocities over which the region fades out: full volume up to xfout_lovel, silent "
    "from xfout_hivel up (0 to 127; default 127 for both, no fade). Pair it with the next "
    "layer's xfin_lovel and xfin_hivel; the curve is xf_velcurve.",
    "'xfout_lovel'",
    "'xfout_hivel'",

    "The curve of the velocity cross-fades: power (the default) keeps the loudness even, "
    "which suits separate recordings; gain fades the amplitude in a straight line, which "
    "suits phase-aligned samples.",
    "'xf_velcurve'",

    "The values of MIDI controller N over which the region fades in: silent at xfin_loccN, "
    "full volume from xfin_hiccN up (0 to 127; default 0, no fade). Replace N with the "
    "controller number. The fade follows the controller while notes sound, so one controller "
    "can blend dynamic layers.",
    "'xfin_loccN'",
    "'xfin_hiccN'",

    "The values of MIDI controller N over which the region fades out: full volume up to "
    "xfout_loccN, silent from xfout_hiccN up (0 to 127; default 127, no fade). Pair it with "
    "another region's xfin_loccN and xfin_hiccN to blend the two with one controller; the "
    "curve is xf_cccurve.",
    "'xfout_loccN'",
    "'xfout_hiccN'",

    "The curve of the controller cross-fades: power (the default) keeps the loudness even "
    "while the layers blend; gain changes the amplitude in a straight line, which suits "
    "phase-aligned layers.",
    "'xf_cccurve'",

    "The time, in seconds, from the note-on to the start of the amplifier envelope's attack "
    "(0 to 100; default 0). The region stays silent until then.",
    "'ampeg_delay'",

    "The level, in percent of full volume, at which the amplifier envelope's attack begins (0"
    " to 100; default 0). A start above 0 keeps some of the sample's first transient even "
    "with a slow attack.",
    "'ampeg_start'",

    "The attack time of the amplifier envelope, in seconds.|",
    "The time the volume takes to rise from ampeg_start to full level after the note-on (0 to"
    " 100; default 0, at once). Sampled instruments usually keep 0, so that the recorded "
    "attack is heard; slow attacks of a few hundred milliseconds give swelling pads and bowed"
    " strings.",
    "'ampeg_attack'",

    "The time, in seconds, that the amplifier envelope stays at full level after the attack, "
    "before the decay starts (0 to 100; default 0).",
    "'ampeg_hold'",

    "The time, in seconds, that the volume takes to fall from full level to the sustain level"
    " (0 to 100; default 0). It has an effect only when ampeg_sustain is below 100.",
    "'ampeg_decay'",

    "The sustain level of the amplifier envelope, in percent of full volume.|",
    "After attack, hold and decay, the volume stays at this level for as long as the key is "
    "held (0 to 100; default 100, no decay). Sampled sounds usually keep 100 and let the "
    "recording fade on its own; a lower level with a decay time shapes synthetic sounds or "
    "shortens long samples.",
    "'ampeg_sustain'",

    "The release time of the amplifier envelope, in seconds.|",
    "After the note-off, or the release of the sustain pedal, the volume falls from its "
    "current level to silence in this time (0 to 100; default 0).",
    "A release of 0 stops the sound abruptly and may click; 0.05 to 0.3 seconds let notes end"
    " naturally, and longer values leave a tail for pads and ringing instruments. With "
    "loop_mode=one_shot the note-off is ignored and the release never begins.",
    "'ampeg_release'",

    "Changes the amplifier envelope's delay time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'ampeg_vel2delay'",

    "Changes the amplifier envelope's attack time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0). A "
    "negative value gives hard notes a quicker attack.",
    "'ampeg_vel2attack'",

    "Changes the amplifier envelope's hold time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'ampeg_vel2hold'",

    "Changes the amplifier envelope's decay time with the note-on velocity, in seconds: the "
    "full amount is added at velocity 127, less for softer notes (-100 to 100; default 0).",
    "'ampeg_vel2decay'",

    "Changes the amplifier envelope's sustain level with the note-on velocity, in percent: "
    "the full amount is added at velocity 127, less for softer notes (-100 to 100; default "
    "0).",
    "'ampeg_vel2sustain'",

    "Changes the amplifier envelope's release time with the note-on velocity, in seconds: the"
    " full amount is added at velocity 127, less for softer notes (-100 to 100; default 0). A"
    " positive value lets hard notes ring longer.",
    "'ampeg_vel2release'",

    "Changes the amplifier envelope's delay time with MIDI controller N, in seconds added at "
    "the controller's maximum and less at lower values (-100 to 100; default 0). Replace N "
    "with the controller number.",
    "'ampeg_delayccN'",

    "Changes the amplifier envelope's start level with MIDI controller N, in percent added at"
    " the controller's maximum and less at lower values (-100 to 100; default 0). Replace N "
    "with the controller number.",
    "'ampeg_startccN'",

    "Changes the amplifier envelope's attack time with MIDI controller N, in seconds added at"
    " the controller's maximum and less at lower values (-100 to 100; default 0). Replace N "
    "with the controller number.",
    "'ampeg_attackccN'",

    "Changes the amplifier envelope's hold time with MIDI controller N, in seconds added at "
    "the controller's maximum and less at lower values (-100 to 100; default 0). Replace N "
    "with the controller number.",
    "'ampeg_holdccN'",

    "Changes the amplifier envelope's decay time with MIDI controller N, in seconds added at "
    "the controller's maximum and less at lower values (-100 to 100; default 0). Replace N "
    "with the controller number.",
    "'ampeg_decayccN'",

    "Changes the amplifier envelope's sustain level with MIDI controller N, in percent added "
    "at the controller's maximum and less at lower values (-100 to 100; default 0). Replace N"
    " with the controller number.",
    "'ampeg_sustainccN'",

    "Changes the amplifier envelope's release time with MIDI controller N, in seconds added "
    "at the controller's maximum and less at lower values (-100 to 100; default 0). Replace N"
    " with the controller number.",
    "'ampeg_releaseccN'",

    "The time, in seconds, from the note-on to the start of the amplifier LFO, the tremolo (0"
    " to 100; default 0).",
    "'amplfo_delay'",

    "The time, in seconds, that the amplifier LFO takes to grow from nothing to its full "
    "depth once it has started (0 to 100; default 0, at once).",
    "'amplfo_fade'",

    "The speed of the amplifier LFO, the tremolo, in hertz: how many times per second the "
    "volume rises and falls (0 to 20; default 0). Around 4 to 8 Hz gives the classic tremolo "
    "of electric pianos and organs.",
    "'amplfo_freq'",

    "The depth of the amplifier LFO, the tremolo, in decibels: the volume swings this much "
    "above and below its level (-10 to 10; default 0, no tremolo). The speed is amplfo_freq.",
    "'amplfo_depth'",

    "Tremolo depth, in decibels, added to amplfo_depth when MIDI controller N is at its "
    "maximum (-10 to 10; default 0). Replace N with the controller number.",
    "'amplfo_depthccN'",

    "Tremolo depth, in decibels, added to amplfo_depth at full channel aftertouch (-10 to 10;"
    " default 0).",
    "'amplfo_depthchanaft'",

    "Tremolo depth, in decibels, added to amplfo_depth at full polyphonic aftertouch of the "
    "key (-10 to 10; default 0).",
    "'amplfo_depthpolyaft'",

    "Change of the tremolo's speed, in hertz, when MIDI controller N is at its maximum (-200 "
    "to 200; default 0). Replace N with the controller number.",
    "'amplfo_freqccN'",

    "Change of the tremolo's speed, in hertz, at full channel aftertouch (-200 to 200; "
    "default 0).",
    "'amplfo_freqchanaft'",

    "Change of the tremolo's speed, in hertz, at full polyphonic aftertouch of the key (-200 "
    "to 200; default 0).",
    "'amplfo_freqpolyaft'",

    "The centre frequencies of the three equaliser bands, in hertz.|",
    "Each region has an equaliser of three peaking bands; eq1_freq, eq2_freq and eq3_freq set"
    " where bands 1, 2 and 3 act (0 to 30000 Hz; defaults 50, 500 and 5000 Hz, for low, "
    "middle and high). A band changes the sound only when its gain, eq1_gain to eq3_gain, is "
    "not 0; its width is eq1_bw to eq3_bw.",
    "'eq1_freq'",
    "'eq2_freq'",
    "'eq3_freq'",

    "Moves the centre frequency of equaliser band 1, 2 or 3 with MIDI controller N, in hertz "
    "added at the controller's maximum (-30000 to 30000; default 0). Replace N with the "
    "controller number, as in eq2_freqcc1.",
    "'eq1_freqccN'",
    "'eq2_freqccN'",
    "'eq3_freqccN'",

    "Moves the centre frequency of equaliser band 1, 2 or 3 with the note-on velocity, in "
    "hertz added at velocity 127 and less for softer notes (-30000 to 30000; default 0).",
    "'eq1_vel2freq'",
    "'eq2_vel2freq'",
    "'eq3_vel2freq'",

    "The bandwidth of equaliser bands 1, 2 and 3, in octaves.|",
    "The width of the range of frequencies that a band boosts or cuts around its centre "
    "frequency; the editor offers 0 to 1 octave, and the default is 1. Narrow bands pick out "
    "a single resonance or hum, wide ones change the overall tone.",
    "'eq1_bw'",
    "'eq2_bw'",
    "'eq3_bw'",

    "Changes the bandwidth of equaliser band 1, 2 or 3 with MIDI controller N, in octaves "
    "added at the controller's maximum (-4 to 4; default 0). Replace N with the controller "
    "number.",
    "'eq1_bwccN'",
    "'eq2_bwccN'",
    "'eq3_bwccN'",

    "The gain of equaliser bands 1, 2 and 3, in decibels: the boost or cut at each band's "
    "centre frequency.|",
    "Positive values boost the band and negative values cut it (-96 to 24 dB; default 0, the "
    "band has no effect). A few decibels are usually enough to brighten, warm or thin out a "
    "sample without editing the files.",
    "'eq1_gain'",
    "'eq2_gain'",
    "'eq3_gain'",

    "Changes the gain of equaliser band 1, 2 or 3 with MIDI controller N, in decibels added "
    "at the controller's maximum (-96 to 24; default 0). Replace N with the controller "
    "number.",
    "'eq1_gainccN'",
    "'eq2_gainccN'",
    "'eq3_gainccN'",

    "Changes the gain of equaliser band 1, 2 or 3 with the note-on velocity, in decibels "
    "added at velocity 127 and less for softer notes (-96 to 24; default 0). Boosting the "
    "high band on hard notes brightens them as an acoustic instrument would.",
    "'eq1_vel2gain'",
    "'eq2_vel2gain'",
    "'eq3_vel2gain'",

    "The level at which the region is sent to the player's first effect, in percent (0 to "
    "100; default 0, no send). Which effect that is depends on the player; it is commonly a "
    "reverb.",
    "'effect1'",

    "The level at which the region is sent to the player's second effect, in percent (0 to "
    "100; default 0, no send). Which effect that is depends on the player; it is commonly a "
    "chorus.",
    "'effect2'",

    "!",
};
