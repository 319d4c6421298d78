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

With --record FILE, a source is compiled only when FILE does not already hold
the key of what it compiled alone from: the source, every file of the
project that its batch read (the build's dependency record), the precompiled
header's list and the command, with the folders of the checkout and of the
build left out, so that a key made in one checkout holds in another, and the
versions of the compiler and of Qt, whose headers are not hashed: a new
release that no longer brings in a header another one did makes every key new.
--update writes FILE anew with the key of every source that compiles alone.
"""

import argparse
import concurrent.futures
import hashlib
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
    """(source, folder, arguments, batch output) of each source of a unity batch."""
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
        output = ""
        skip = False
        for i, argument in enumerate(arguments):
            if skip:
                skip = False
            elif argument == "-o":
                skip = True
                output = arguments[i + 1] if i + 1 < len(arguments) else ""
            elif argument in BATCH_ONLY_FLAGS or argument == batch or (argument == "-c" and i + 1 < len(arguments)
                                                                         and arguments[i + 1] == batch):
                continue
            else:
                base.append(argument)
        output = os.path.join(entry["directory"], output)
        # The first source of a batch already compiles as if alone.
        for member in members[1:]:
            commands.append((member, entry["directory"], base + ["-fsyntax-only", "-c", member], output))
    return commands


def batch_dependencies(build):
    """The files each object of the build read, from Ninja's dependency record."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE, text=True,
                         errors="replace", check=True)
    dependencies = {}
    current = None
    for line in run.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = dependencies.setdefault(os.path.normpath(os.path.join(build, line.split(": #deps")[0])), [])
        elif current is not None:
            current.append(os.path.normpath(os.path.join(build, line.strip())))
    return dependencies


QT_VERSION = re.compile(r'^#\s*define\s+QT_VERSION_STR\s+"([^"]*)"', re.MULTILINE)
INCLUDE_FLAGS = ("-isystem", "-I", "-iquote", "-idirafter")


def include_folders(arguments):
    """The include folders a command names, in its order."""
    folders = []
    for i, argument in enumerate(arguments):
        for flag in INCLUDE_FLAGS:
            if argument == flag:
                if i + 1 < len(arguments):
                    folders.append(arguments[i + 1])
                break
            if argument.startswith(flag):
                folders.append(argument[len(flag):])
                break
    return folders


class Keys:
    """What a source compiles alone from, as one hash that no folder name enters."""

    def __init__(self, top, build):
        self.places = sorted({os.path.realpath(build): "<build>", build: "<build>",
                              os.path.realpath(top): "<top>", top: "<top>"}.items(), key=lambda p: -len(p[0]))
        self.contents = {}
        self.compilers = {}
        self.qt_versions = {}

    def compiler_version(self, compiler):
        """The compiler's own words for its version, its standard library's with it."""
        if compiler not in self.compilers:
            try:
                run = subprocess.run([compiler, "--version"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, errors="replace", check=False)
                lines = run.stdout.splitlines()
                self.compilers[compiler] = lines[0].strip() if run.returncode == 0 and lines else "unknown"
            except OSError:
                self.compilers[compiler] = "unknown"
        return self.compilers[compiler]

    def qt_version(self, arguments):
        """QT_VERSION_STR of the first QtCore the command's include folders hold."""
        folders = tuple(include_folders(arguments))
        if folders not in self.qt_versions:
            version = "none"
            for folder in folders:
                for candidate in (os.path.join(folder, "QtCore", "qconfig.h"), os.path.join(folder, "qconfig.h")):
                    try:
                        with open(candidate, encoding="utf-8", errors="replace") as f:
                            found = QT_VERSION.search(f.read())
                    except OSError:
                        continue
                    if found:
                        version = found.group(1)
                        break
                if version != "none":
                    break
            self.qt_versions[folders] = version
        return self.qt_versions[folders]

    def neutral(self, text):
        for folder, name in self.places:
            text = text.replace(folder, name)
        return text

    def content(self, path):
        if path not in self.contents:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.contents[path] = hashlib.sha256(self.neutral(f.read()).encode()).hexdigest()
            except OSError:
                self.contents[path] = "missing"
        return self.contents[path]

    def own(self, path):
        return any(path.startswith(folder + os.sep) for folder, _ in self.places)

    def key(self, source, arguments, dependencies):
        digest = hashlib.sha256()
        # The compiler's path alone does not change with its release, nor do
        # Qt's folders: their headers are not hashed below.
        digest.update(f"compiler {self.compiler_version(arguments[0])}\n".encode())
        digest.update(f"Qt {self.qt_version(arguments)}\n".encode())
        for argument in arguments[1:]:
            digest.update(self.neutral(argument).encode() + b"\0")
        included = [argument for i, argument in enumerate(arguments) if i and arguments[i - 1] == "-include"]
        # The system's headers are the distribution's; the project's files are hashed.
        for path in sorted(set([source] + included + [p for p in dependencies if self.own(p)])):
            digest.update(f"{self.neutral(path)} {self.content(path)}\n".encode())
        return digest.hexdigest()


def read_record(path):
    try:
        with open(path, encoding="utf-8") as f:
            return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}
    except FileNotFoundError:
        return set()


def write_record(path, entries):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Keys of the sources that compile alone (scripts/check-sources-alone.py --update).\n")
        for key, source in sorted(entries, key=lambda e: (e[1], e[0])):
            f.write(f"{key} {source}\n")


def compile_alone(command):
    source, folder, arguments = command[:3]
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
    parser.add_argument("--record", help="keys of the sources known to compile alone: those are not compiled again")
    parser.add_argument("--update", action="store_true", help="write the keys of every source that compiles alone "
                        "into the --record file")
    arguments = parser.parse_args()
    if arguments.update and not arguments.record:
        parser.error("--update needs --record")
    top = os.path.abspath(arguments.top)
    build = os.path.abspath(arguments.build)
    commands = alone_commands(build)
    if not commands:
        print("no unity batch in compile_commands.json: nothing to check")
        return 0
    keys = {}
    if arguments.record:
        dependencies = batch_dependencies(build)
        keyer = Keys(top, build)
        for command in commands:
            source, _, compile_arguments, output = command
            # Without the batch's record nothing shows what the source read: it is compiled.
            read = dependencies.get(os.path.normpath(output))
            if read:
                keys[source] = keyer.key(source, compile_arguments, read)
    known = read_record(arguments.record) if arguments.record else set()
    pending = [command for command in commands if keys.get(command[0]) not in known]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs or default_jobs()) as pool:
        for source, code, output in pool.map(compile_alone, pending):
            if code != 0:
                failed.append(source)
                print(f"{os.path.relpath(source, top)}: does not compile alone\n{output}", flush=True)
    print(f"{len(pending)} source(s) compiled alone, {len(failed)} failed"
          + (f"; {len(commands) - len(pending)} known from {arguments.record}" if arguments.record else ""))
    if arguments.update:
        write_record(arguments.record, [(keys[source], os.path.relpath(source, top))
                                        for source, *_ in commands if source in keys and source not in failed])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
