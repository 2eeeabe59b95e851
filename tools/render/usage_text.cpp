// afterglow-render --help: what each option does and how they combine.
#include "options.h"

// Returns a string literal, which lives for the whole run, so callers must neither free nor modify
// it. The text is maintained by hand: nothing here derives it from the code that carries out the
// options. The entries for --log and --bench describe the columns that print_scene_log and
// print_bench write, and "closing" is the word scene_name gives for CLOSING_LOOP, so a change to
// those functions needs a matching change here. The same goes for defaults, ranges and exit
// statuses quoted in the text.
const char* usage_text() {
    // A raw string prints exactly as typed: no escapes work, a comment inside would be shown to
    // the user, and a closing parenthesis directly followed by a double quote would end it early.
    // Descriptions start at column 22, and an option too long for that gets its own line. The
    // figures follow the clock formula: frame 123 at 60 fps reads 123 * 1000 / 60 = 2050 ms. In
    // the clip example, 42 to 57 at 30 fps covers frames 1260 to 1709, because frame 1710 reads
    // exactly 57 s and --to stops before it.
    return R"(Usage: afterglow-render OUTPUT [--fps R] [--scale N] [--from S] [--to S] [--log]
       afterglow-render --bench [--fps R] [--from S] [--to S] [--log]
       afterglow-render --flash-report FILE [--fps R] [--from S] [--to S] [--frame-hashes FILE]
       afterglow-render --frame-hashes FILE [--fps R] [--from S] [--jump S,T]
       (any of them with --no-seek and --dim-flashes)
       afterglow-render --bench-jumps | --bench-loop N R

Renders the demo offscreen (no window, audio device or X server) on a virtual
clock: frame i reads floor(i * 1000 * den / num) ms at the frame rate num/den,
so every frame is exactly where the music is, however long it takes to draw.

Output (one of):
  --video FILE       Encode with ffmpeg, the music (data/house.ogg) muxed in sync
                     from the first written frame. By default H.264 High, 4:2:0,
                     CRF 16, a closed group of pictures every half second, two
                     B-frames; AAC-LC, 48 kHz stereo, 320 kb/s. The picture is
                     BT.709 at limited range and tagged so, whatever the
                     encoder. The container follows FILE's extension (.mp4,
                     .mkv...); MP4 and MOV put their index first.
  --frames DIR       Write every frame as DIR/frame000123.png, numbered by the
                     frame index at the chosen rate (frame 123 at 60 fps is the
                     one at 2.050 s). DIR is created if missing.
  --at T1,T2,...     With --frames: only the first frame at or after each time
                     (seconds, up to 3 decimals), named after the requested time
                     as tSSSS.mmm.png, e.g. --at 12.5 writes t0012.500.png. The
                     run stops after the last of them.
  --log              Print one line per scene: scene (29 = "closing"), first and
                     last frame, their clock readings, the reading the scene's
                     end test used, and frames run. Combines with the others;
                     alone it fast-forwards the whole timeline (nothing drawn).
  --bench            Render without read-back or writing and print per-scene
                     milliseconds per frame (median, max) and the wall time.
  --frame-hashes FILE
                     Write a line per picture shown: the rate, its frame and a
                     64-bit hash of its pixels ("dimmed" after one the dimming
                     composed), for comparing runs picture for picture. With
                     --flash-report too, every frame of each rate from --from
                     to the end of the timeline, past --to (which bounds the
                     report only).
  --jump S,T         With --frame-hashes: once the frame at S seconds is shown,
                     jump to T seconds while playing, as the viewer's keys do,
                     and play on to the end.

Flashes (alone, or with --fps, --from, --to, --no-seek, --dim-flashes,
--frame-hashes):
  --flash-report FILE
                     Read back every frame and measure its flashes against the
                     WCAG 2.3.1 general and red flash thresholds; without --fps
                     at 60 and at 85 frames/s. FILE gets the failing intervals
                     and a summary, FILE with .png for its extension a plot of
                     flashes per second. Exit status 0 whether or not it passes.

Benchmarks of the viewer's controls (alone on the command line):
  --bench-jumps      A minute in, 30 random jumps within that minute, then jumps
                     far forward: milliseconds from the command to the frame
                     shown (median, p90, max), split into surveying, planning,
                     frames run unseen and frames drawn; peak memory.
  --bench-loop N R   N passes of a looping run at R frames a second, printing
                     the resident memory after each.

Options:
  --fps R            Frame rate: 60 (default), 30, or a ratio such as 60000/1001.
  --scale N          Every pixel becomes an N x N block (nearest neighbour), for
                     --video and --frames: 1 to 8, default 1 (640 x 480); 4 gives
                     2560 x 1920, what video sites keep sharp.
  --from S           Write from the first frame at or after S seconds. Earlier
                     frames are fast-forwarded: every scene, random draw and
                     drawing setting runs as drawn, without the drawing itself;
                     the last few are drawn so the feedback effects hold what
                     they would. Stills (--at) are reached the same way.
  --no-seek          Draw every frame from the start instead (for comparison).
  --dim-flashes      The pictures as the demo's --dim-flashes presents them: over
                     the stretches the committed flash report finds failing, each
                     the mean of the last 100 ms, faded in and out over a second.
                     With --flash-report, the dimmed pictures are the ones measured.
  --to S             Stop after the last frame before S seconds.
  --video-codec C    ffmpeg video encoder (default libx264); libx265 and
                     libvpx-vp9 get quality settings of their own, any other
                     ffmpeg's defaults.
  --audio-codec C    ffmpeg audio encoder (default aac); libopus and libvorbis
                     get settings of their own, any other ffmpeg's defaults.
  --version          The version.
  -h, --help         This text.

Output files are written under a hidden temporary name in the same folder and
renamed when complete, so an existing file is replaced only by a whole one.
Progress goes to standard error when it is a terminal. Ctrl-C stops cleanly and
removes the unfinished file.

Exit status: 0 done; 1 output, ffmpeg or start-up failure, or an --at time the
demo never reached; 2 bad arguments; 130 interrupted.

Examples:
  afterglow-render --video demo.mp4
  afterglow-render --video upload.mp4 --scale 4
  afterglow-render --video clip.mkv --fps 30 --from 42 --to 57
  afterglow-render --frames stills --at 5,16.5,45,72,130
  afterglow-render --bench --fps 30
  afterglow-render --flash-report flashes.txt
)";
}
