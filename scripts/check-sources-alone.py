#!/usr/bin/env python3
"""Compiles every source of the unity batches on its own, for syntax only.

The libraries and the test programs compile in unity batches of several
sources (OB_UNITY_BUILD): a source that lacks an include still compiles when
an earlier source of its batch brings the header in, and -DOB_UNITY_BUILD=OFF
then fails. This check takes each batch's command from the build folder's
compile_commands.json and runs it for each source of the batch alone, with
-fsyntax-only (no code is generated) and the batch's precompiled header, as the
build without batches compiles it. A source added anywhere is in a batch and
so is checked; the sources that the build already compiles alone (outside a
batch, or first in one) are not checked again.

It prints the errors of each source that does not compile alone and a count,
and exits with 1 when there is one.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

UNITY_FILE = re.compile(r"/Unity/unity_[^/]*\.cxx$")
UNITY_MEMBER = re.compile(r'^#include\s+"([^"]+)"', re.MULTILINE)
# Only needed for the batches, where every source but the first counts as included.
BATCH_ONLY_FLAGS = {"-Wno-subobject-linkage"}


def alone_commands(build):
    """(source, folder, arguments) of each source of a unity batch."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    commands = []
    for entry in entries:
        batch = entry["file"]
        if not UNITY_FILE.search(batch):
            continue
        with open(batch, encoding="utf-8") as f:
            members = UNITY_MEMBER.findall(f.read())
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        base = []
        skip = False
        for i, argument in enumerate(arguments):
            if skip:
                skip = False
            elif argument == "-o":
                skip = True
            elif argument in BATCH_ONLY_FLAGS or argument == batch or (argument == "-c" and i + 1 < len(arguments)
                                                                         and arguments[i + 1] == batch):
                continue
            else:
                base.append(argument)
        # The first source of a batch already compiles as if alone.
        for member in members[1:]:
            commands.append((member, entry["directory"], base + ["-fsyntax-only", "-c", member]))
    return commands


def compile_alone(command):
    source, folder, arguments = command
    run = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         errors="replace", check=False)
    return source, run.returncode, run.stdout


def default_jobs():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder, with compile_commands.json")
    parser.add_argument("--jobs", type=int, default=0,
                        help="sources compiled at once (default: the processors this process may run on)")
    parser.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="top of the source tree, for the names printed (default: the script's parent folder)")
    arguments = parser.parse_args()
    top = os.path.abspath(arguments.top)
    commands = alone_commands(os.path.abspath(arguments.build))
    if not commands:
        print("no unity batch in compile_commands.json: nothing to check")
        return 0
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs or default_jobs()) as pool:
        for source, code, output in pool.map(compile_alone, commands):
            if code != 0:
                failed.append(source)
                print(f"{os.path.relpath(source, top)}: does not compile alone\n{output}", flush=True)
    print(f"{len(commands)} source(s) compiled alone, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
