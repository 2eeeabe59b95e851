// Pacing. How many refreshes a timeline frame takes is the program's rule
// (backends/common/refresh_pacing.h, the window's too): the page hands it the
// refresh measured here and how far off that measure may be, once, and paces
// its frames by what the program decides, which is also the frame rate the
// program's seeks run at. Paced, frames are due
// every period from the run's first refresh, and a refresh runs one when a
// frame it has not shown is due (within a quarter refresh: timestamps
// jitter), so never two in one refresh and, after a stall, the newest due
// frame rather than a burst of the missed ones. A page slower than its
// display gets a frame per refresh it manages either way.

export const DEFAULT_REFRESH = { ms: 1000 / 60, uncertaintyHz: 0 };
export const MEASURED_INTERVALS = 10;

// The refresh from consecutive animation-frame timestamps: the median
// interval, then the mean of those near it, so a late frame counts for
// nothing and the browser's coarse clock averages out. The mean is off by no
// more than the farthest interval kept strays from it.
export function refreshInterval(timestamps) {
  const intervals = [];
  for (let i = 1; i < timestamps.length; ++i) intervals.push(timestamps[i] - timestamps[i - 1]);
  const sorted = intervals.slice().sort((a, b) => a - b);
  const median = sorted[sorted.length >> 1];
  const near = intervals.filter((interval) => Math.abs(interval - median) <= median / 10);
  const ms = near.reduce((sum, interval) => sum + interval, 0) / near.length;
  // A clock that stood still says nothing.
  if (!(ms > 0)) return DEFAULT_REFRESH;
  const stray = Math.max(...near.map((interval) => Math.abs(interval - ms)));
  return { ms, uncertaintyHz: stray < ms ? 1000 / (ms - stray) - 1000 / ms : Infinity };
}

// While the page waits for its click nothing else runs, so the animation
// frames come at the display's own refresh.
export function measureRefresh() {
  return new Promise((resolve) => {
    const stamps = [];
    function stamp(timestamp) {
      stamps.push(timestamp);
      if (stamps.length > MEASURED_INTERVALS) resolve(refreshInterval(stamps));
      else requestAnimationFrame(stamp);
    }
    requestAnimationFrame(stamp);
  });
}

// The refresh handed to the program, and the pacing it decided for it: the
// frame rate as num / den and the most refreshes a frame is shown for.
export function handOverRefresh(refresh, everyRefresh) {
  Module._afterglow_take_refresh(1000 / refresh.ms, refresh.uncertaintyHz, everyRefresh ? 1 : 0);
  const [num, den, , most] = Module.afterglowPacing;
  return { refreshMs: refresh.ms, num, den, mostRefreshes: most };
}

// Decides, refresh by refresh, whether a timeline frame runs by the pacing
// the program decided; refresh(t) takes the animation frame's timestamp.
// frameRate is what a seek runs its frames at: the rate they advance at
// afterwards.
export function createPacer(pacing) {
  const { num, den } = pacing;
  const paced = pacing.mostRefreshes > 1;
  const period = 1000 * den / num;
  const slack = pacing.refreshMs / 4;
  let origin = null;
  let shown = -1;
  return {
    paced,
    frameRate: [num, den],
    refresh(timestamp) {
      if (!paced) return true;
      if (origin === null) origin = timestamp;
      const due = Math.floor((timestamp - origin + slack) / period);
      if (due <= shown) return false;
      shown = due;
      return true;
    },
  };
}
