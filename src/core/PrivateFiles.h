#pragma once

#include <QString>

// Files that hold the user's data (the preferences store, its logs and its key) are readable by their
// owner only: folders made 0700 and files 0600 on Linux, whatever the process's umask.
namespace PrivateFiles {

// Makes `path` and any missing folder above it, each readable by its owner only. Folders that exist
// are left as they are. False when a folder could not be made.
bool makeFolder(const QString& path);

// The app's own folder (its data folder, nobody else's): made as makeFolder() makes it, and when it
// exists open to others (made so by an older build) narrowed to its owner.
bool makeOwnFolder(const QString& path);

// Creates `path` empty and readable by its owner only when it does not exist yet; a file that exists
// and is open to others is restricted to its owner. False when the file could not be made.
bool makeFile(const QString& path);

} // namespace PrivateFiles
