<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context>
    <name>OB::MainActions</name>
    <message>
        <source>&amp;Panels</source>
        <translation>Xx &amp;Panels</translation>
    </message>
    <message>
        <source>&amp;Items</source>
        <translation>Xx &amp;Items</translation>
    </message>
    <message>
        <source>&amp;Operations</source>
        <translation>Xx &amp;Operations</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>Xx &amp;Tools</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Xx &amp;Help</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Xx Keyboard shortcuts</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Xx Check for updates</translation>
    </message>
    <message>
        <source>Report issue</source>
        <translation>Xx Report issue</translation>
    </message>
    <message>
        <source>Show changelog</source>
        <translation>Xx Show changelog</translation>
    </message>
    <message>
        <source>Change filter</source>
        <translation>Xx Change filter</translation>
    </message>
    <message>
        <source>View in list mode</source>
        <translation>Xx View in list mode</translation>
    </message>
    <message>
        <source>View in thumbnail mode</source>
        <translation>Xx View in thumbnail mode</translation>
    </message>
    <message>
        <source>Hide hidden items</source>
        <translation>Xx Hide hidden items</translation>
    </message>
    <message>
        <source>Show hidden items</source>
        <translation>Xx Show hidden items</translation>
    </message>
    <message>
        <source>currently visible</source>
        <translation>Xx currently visible</translation>
    </message>
    <message>
        <source>currently not visible</source>
        <translation>Xx currently not visible</translation>
    </message>
</context>
<context>
    <name>OB::Texts</name>
    <message>
        <source>Make folder</source>
        <translation>Xx Make folder</translation>
    </message>
    <message>
        <source>Create file</source>
        <translation>Xx Create file</translation>
    </message>
    <message>
        <source>Create link</source>
        <translation>Xx Create link</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Xx Duplicate</translation>
    </message>
    <message>
        <source>Change location</source>
        <translation>Xx Change location</translation>
    </message>
    <message>
        <source>Edit location</source>
        <translation>Xx Edit location</translation>
    </message>
    <message>
        <source>Go to previous location</source>
        <translation>Xx Go to previous location</translation>
    </message>
    <message>
        <source>Go to next location</source>
        <translation>Xx Go to next location</translation>
    </message>
    <message>
        <source>Go to parent folder</source>
        <translation>Xx Go to parent folder</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Xx Open</translation>
    </message>
    <message>
        <source>Open with</source>
        <translation>Xx Open with</translation>
    </message>
    <message>
        <source>View file</source>
        <translation>Xx View file</translation>
    </message>
    <message>
        <source>Edit file</source>
        <translation>Xx Edit file</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Xx Cut</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Xx Copy</translation>
    </message>
    <message>
        <source>Extract from archive</source>
        <translation>Xx Extract from archive</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Xx Paste</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Xx Copy path</translation>
    </message>
    <message>
        <source>Copy to</source>
        <translation>Xx Copy to</translation>
    </message>
    <message>
        <source>Move to</source>
        <translation>Xx Move to</translation>
    </message>
    <message>
        <source>Compress to archive</source>
        <translation>Xx Compress to archive</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Xx Properties</translation>
    </message>
    <message>
        <source>Folder content</source>
        <translation>Xx Folder content</translation>
    </message>
    <message>
        <source>Sort by name</source>
        <translation>Xx Sort by name</translation>
    </message>
    <message>
        <source>Sort by size</source>
        <translation>Xx Sort by size</translation>
    </message>
    <message>
        <source>Sort by time</source>
        <translation>Xx Sort by time</translation>
    </message>
    <message>
        <source>Sort by previous column</source>
        <translation>Xx Sort by previous column</translation>
    </message>
    <message>
        <source>Sort by next column</source>
        <translation>Xx Sort by next column</translation>
    </message>
    <message>
        <source>Sort ascendingly</source>
        <translation>Xx Sort ascendingly</translation>
    </message>
    <message>
        <source>Sort descendingly</source>
        <translation>Xx Sort descendingly</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Xx Delete</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Xx Move to Trash</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Xx Rename</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Xx Select all</translation>
    </message>
    <message>
        <source>Select by extension</source>
        <translation>Xx Select by extension</translation>
    </message>
    <message>
        <source>Invert selection</source>
        <translation>Xx Invert selection</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>Xx Terminal</translation>
    </message>
    <message>
        <source>About Ombrix</source>
        <translation>Xx About Ombrix</translation>
    </message>
    <message>
        <source>Add bookmark</source>
        <translation>Xx Add bookmark</translation>
    </message>
    <message>
        <source>Edit bookmark</source>
        <translation>Xx Edit bookmark</translation>
    </message>
    <message>
        <source>Set filter</source>
        <translation>Xx Set filter</translation>
    </message>
    <message>
        <source>Find files and folders</source>
        <translation>Xx Find files and folders</translation>
    </message>
    <message>
        <source>Find text in files</source>
        <translation>Xx Find text in files</translation>
    </message>
    <message>
        <source>Find duplicate files</source>
        <translation>Xx Find duplicate files</translation>
    </message>
    <message>
        <source>Compare and synchronize</source>
        <translation>Xx Compare and synchronize</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Xx Recent files</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Xx Commands</translation>
    </message>
    <message>
        <source>Command center</source>
        <translation>Xx Command center</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Xx Preferences</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Xx Help</translation>
    </message>
    <message>
        <source>Introduction</source>
        <translation>Xx Introduction</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Xx Zoom in</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Xx Zoom out</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Xx Quit</translation>
    </message>
    <message>
        <source>New tab</source>
        <translation>Xx New tab</translation>
    </message>
    <message>
        <source>Next tab</source>
        <translation>Xx Next tab</translation>
    </message>
    <message>
        <source>Previous tab</source>
        <translation>Xx Previous tab</translation>
    </message>
    <message>
        <source>Close tab</source>
        <translation>Xx Close tab</translation>
    </message>
    <message>
        <source>Clone panel</source>
        <translation>Xx Clone panel</translation>
    </message>
</context>
<context>
    <name>QShortcut</name>
    <message>
        <source>Enter</source>
        <translation>Xx Enter</translation>
    </message>
</context>
</TS>
