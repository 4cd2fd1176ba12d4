"""scripts/bench-table on made-up benchmark output: the verdict it reaches and the table it prints."""
import subprocess
import sys
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/bench-table"

# One met row for every figure the table expects.
EXPECTED = [
    "start-up to the first menu frame, cold (launch) | 300 ms | < 400 ms",
    "start-up to the first menu frame, warm (in process) | 150 ms | < 400 ms",
    "logic per frame over a whole game, median | 0.02 ms | < 1 ms",
    "logic per frame over a whole game, p99 | 0.5 ms | < 1 ms",
    "render batch per frame over a whole game, median | 0.2 ms | < 1 ms",
    "render batch per frame over a whole game, p99 | 0.6 ms | < 1 ms",
    "photo frame, ours vs libpng defaults | 40 ms | < 50 ms",
    "gallery page refresh | 30 ms | < 40 ms",
    "stroke frame vs cairo | 0.3 ms | < 0.5 ms",
    "PNG encode, photo, vs libpng defaults | 8x | >= 5x",
    "PNG encode, photo, vs spng | 1.5x | >= 1x",
    "PNG encode, photo, vs stb_image_write | 8x | >= 1x",
    "PNG decode, photo, vs libpng | 4x | > 1x",
    "PNG decode, photo, vs spng | 4x | >= 0.83x",
    "PNG decode, photo, vs stb_image | 3x | >= 0.83x",
    "peak memory over 10 games | 180 MB | < 200 MB",
    "idle menu CPU at 540x960, software GL | 0.8 cores | < 1 core",
]


def bench(name, rows, status=0, noise=("some output",)):
    return [f"== build/bench/{name}", *noise, *[f"row: {r}" for r in rows], f"== exit {status} build/bench/{name}"]


def run(lines):
    p = subprocess.run([SCRIPT], input="\n".join(lines) + "\n", capture_output=True, text=True)
    return p.returncode, p.stdout


class BenchTable(unittest.TestCase):
    def test_verdicts(self):
        everything = bench("bench_all", [r + " | met" for r in EXPECTED])
        cases = [  # (what, output, exit status, words the output must hold)
            ("every target met", everything, 0, ["all targets met", "17 met, 0 MISSED, 0 not measured"]),
            ("a missed row", everything + bench("bench_x", ["dab rate | 0.5 Gpx/s | >= 1 Gpx/s | MISSED"], 1),
             1, ["dab rate", "1 MISSED", "FAILED"]),
            ("an expected figure no benchmark printed",
             bench("bench_all", [r + " | met" for r in EXPECTED if "page refresh" not in r]), 1,
             ["gallery page refresh", "not measured", "1 not measured"]),
            ("a benchmark that crashed after its rows", everything + bench("bench_y", [], 139), 1,
             ["bench_y exited with status 139 without a MISSED row", "bench_y printed no row"]),
            ("a malformed row", everything + bench("bench_z", ["only | three | fields"]), 1,
             ["malformed row from bench_z"]),
        ]
        for what, lines, status, words in cases:
            with self.subTest(what):
                code, out = run(lines)
                self.assertEqual(code, status, out)
                for w in words:
                    self.assertIn(w, out)

    def test_expected_figures_lead_the_table_in_their_order(self):
        other = bench("bench_a", ["world frame | 0.1 ms | < 0.5 ms | met"])
        code, out = run(other + bench("bench_all", [r + " | met" for r in reversed(EXPECTED)]))
        self.assertEqual(code, 0, out)
        lines = out.splitlines()
        at = [next(i for i, l in enumerate(lines) if l.startswith(r.split(" | ")[0])) for r in EXPECTED]
        self.assertEqual(at, sorted(at))
        self.assertGreater(next(i for i, l in enumerate(lines) if l.startswith("world frame")), at[-1])


if __name__ == "__main__":
    unittest.main()
