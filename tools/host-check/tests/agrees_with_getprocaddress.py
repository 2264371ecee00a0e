#!/usr/bin/env python3
"""host-check beside the Windows loader on the hand-made hosts of pe_host_writer.py: for each
host, the rows that GetProcAddress does not find (getprocaddress_probe.exe, run under Wine) must
be the rows that host-check reports missing, except the forwarded rows whose target module is not
there, which host-check reports found with a warning that names the target.

  agrees_with_getprocaddress.py HOST_CHECK TABLE.def WORK_DIR PROBE_COMMAND...
"""
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_host_writer  # noqa: E402

host_check, table, work = sys.argv[1:4]
probe = sys.argv[4:]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []
for name, only_host_check in pe_host_writer.loader_cases(table, work).items():
    path = os.path.join(work, name)
    run = subprocess.run(probe + [path], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        failures.append(f"{name}: the probe failed: {run.stderr.strip()}")
        continue
    loader_missing = run.stdout.split()
    checked = subprocess.run([host_check, "--json", path], capture_output=True, text=True,
                             timeout=60)
    verdict = json.loads(checked.stdout)
    missing = [m["name"] for m in verdict["missing"]]
    expected = [n for n in loader_missing if n not in only_host_check]
    warned = all(any(w.startswith(f"{n} is forwarded to ") for w in verdict["warnings"])
                 for n in only_host_check)
    absent = all(n in loader_missing for n in only_host_check)
    if missing != expected or not warned or not absent:
        failures.append(f"{name}: the loader misses {len(loader_missing)} rows, host-check "
                        f"{len(missing)}: only the loader {sorted(set(expected) - set(missing))[:8]}"
                        f", only host-check {sorted(set(missing) - set(expected))[:8]}, "
                        f"warnings {verdict['warnings'][:4]}")
    print(f"{name}: the loader misses {len(loader_missing)} rows, host-check {len(missing)}")
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
shutil.rmtree(work)
