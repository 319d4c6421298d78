#!/usr/bin/env python3
"""Lists every include in core/ and gui/ that reaches up the layer order.

Each folder is a layer and may include its own headers and those of the
layers below it, never those above. From the bottom:

  core/include     Singleton<T> and the connection wrapper
  core/paths       path model, file system, stateless helpers
  core/services    core object set, preferences, saved lists, logging
  core/tasks       task and job engine, with the archiver in core/tasks/archives,
                   and the collecting of folder sizes, which looks into archives
  gui/foundation   GUI preferences, widgets, dialogs, icons, thumbnails, and
                   the registries every window needs (key shortcuts, help,
                   the main window's place, single windows)
  gui/dirlist      list views and the listing behind them, their footer
                   (selection, drive space), the back and forward history,
                   and the information and tool tips of listed items
  gui/tasks        task monitor and issue dialogs
  gui/operations   the operations facade and the dialogs it opens (among them
                   the bookmark, toolbar and predefined-filter editors and
                   the image transformation), and the path entry with its
                   completion that those dialogs share with the panel
  gui/panel        the panel: navigation, list operations and context menus,
                   which call the facade, and the filter dialog
  gui/preferences  preferences dialog and list editors
  gui/viewers      image, text and PDF viewers (the image viewer embeds its
                   preferences page), handed to the facade at start-up
  gui/tools        search and comparison windows, built from panel widgets
  gui/app          the application object, the main window and start-up

It prints each upward include and a count, and exits with 1 when there is
one (or a source outside every layer). The shared builds keep the same order
at link time: each layer is a library linked to the ones below it only.
"""

import argparse
import os
import re
import sys

LAYERS = [
    "core/include",
    "core/paths",
    "core/services",
    "core/tasks",
    "gui/foundation",
    "gui/dirlist",
    "gui/tasks",
    "gui/operations",
    "gui/panel",
    "gui/preferences",
    "gui/viewers",
    "gui/tools",
    "gui/app",
]

# Headers of core/include are included by their name below that folder.
INCLUDE_ROOTS = ["", "core/include/"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp")


def layer_of(path):
    """The layer of a path relative to the top of the tree, or None."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def resolve(top, source, name):
    """The included file relative to the top, or None outside the tree."""
    here = os.path.dirname(source)
    for candidate in [os.path.join(here, name)] + [root + name for root in INCLUDE_ROOTS]:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None


def upward_includes(top):
    """(source, line, header, source layer, header layer) of each upward include."""
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    found = []
    unplaced = []
    for root in ("core", "gui"):
        for folder, dirs, files in os.walk(os.path.join(top, root)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                source = os.path.relpath(os.path.join(folder, name), top)
                source_layer = layer_of(source)
                if source_layer is None:
                    unplaced.append(source)
                    continue
                with open(os.path.join(top, source), encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = resolve(top, source, match.group(1))
                        header_layer = layer_of(header) if header else None
                        if header_layer and rank[header_layer] > rank[source_layer]:
                            found.append((source, number, header, source_layer, header_layer))
    return found, unplaced


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="top of the source tree (default: the script's parent folder)")
    arguments = parser.parse_args()
    top = os.path.abspath(arguments.top)

    found, unplaced = upward_includes(top)
    for source in unplaced:
        print(f"{source}: in no layer; add its folder to the order in {os.path.basename(__file__)}")

    pairs = {}
    for source, number, header, source_layer, header_layer in found:
        print(f"{source}:{number}: includes {header}: {source_layer} is below {header_layer}")
        pairs[(source_layer, header_layer)] = pairs.get((source_layer, header_layer), 0) + 1
    for (source_layer, header_layer), count in sorted(pairs.items()):
        print(f"  {count:4} {source_layer} -> {header_layer}")
    print(f"{len(found)} upward include(s)")
    return 1 if found or unplaced else 0


if __name__ == "__main__":
    sys.exit(main())
