#!/usr/bin/env python3
"""Writes the release zip so that the same files give the same bytes on any machine, any day.

  write_release_zip.py ZIP FOLDER EPOCH

puts every file under FOLDER into ZIP as FOLDER's name/relative path, sorted by that name, each
dated EPOCH (seconds since 1970, UTC; SOURCE_DATE_EPOCH) and marked as a plain file readable by
all. Nothing else of the builder's goes in: no owner, no access or change times, no permissions
of its own, no time zone (a zip's date has none, so EPOCH is written as UTC) and no directory
entries, which would carry the folders' own dates.
"""
import os
import sys
import time
import zipfile

# The earliest date that a zip can hold: 1980-01-01 00:00:00.
ZIP_EPOCH = 315532800


def entries(folder):
    top = os.path.basename(os.path.normpath(folder))
    found = []
    for parent, folders, files in os.walk(folder):
        for name in files:
            path = os.path.join(parent, name)
            found.append((top + "/" + os.path.relpath(path, folder).replace(os.sep, "/"), path))
    return sorted(found)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: write_release_zip.py ZIP FOLDER EPOCH")
    zip_path, folder, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    date = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name, path in entries(folder):
            info = zipfile.ZipInfo(name, date_time=date)
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                archive.writestr(info, data.read(), compresslevel=9)


if __name__ == "__main__":
    main()
