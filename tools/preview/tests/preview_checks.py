#!/usr/bin/env python3
"""Runs surface-preview as a user would and checks what it does.

  errors   every kind of bad input: one line on standard error, the exit status, and no file
           written or changed
  picture  the PNG of a known surface: its size, and the surface's colours, the plate and the
           axes and letters where the camera puts them
  output   where the picture goes: standard output, devices, FIFOs and links written in place,
           and no temporary file left behind by a signal
  agree    the Linux and the Windows program draw the same picture of an expression
  accuracy --accuracy, --tolerance and --error-map on functions whose error is known
  grid     --grid tables: the same picture as the function they sample, and every bad table
  vector   SVG, PDF and EPS read back by Debian's readers look like the PNG; text as text
  export   --export-grid's table drawn unrefined gives the identical picture

Each group is a module of its own (errors_checks.py, picture_checks.py, ...). png_reader.py reads
the pictures with Python's own zlib, not with the encoders that wrote them; camera_model.py
places the plot's points as the camera is described; preview_program.py runs the program,
directly or through --runner (wine for the Windows build), and under the command prefix in
PREVIEW_RUNNER when it is set. Every run's exit status and standard error are checked.
"""

import argparse
import os

from accuracy_checks import check_accuracy
from cases_checks import check_cases
from errors_checks import check_errors
from export_checks import check_export
from grid_checks import check_grid
from output_checks import check_output
from picture_checks import check_picture
from platforms_checks import check_agree
from vector_checks import check_vector


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["errors", "picture", "output", "cases", "agree",
                                          "accuracy", "grid", "vector", "export"])
    parser.add_argument("--program", help="surface-preview")
    parser.add_argument("--partial", help="surface-preview without two host exports")
    parser.add_argument("--not-plugin", help="a module without drawSplineFunction")
    parser.add_argument("--linux", help="the Linux surface-preview (agree)")
    parser.add_argument("--windows", help="the Windows surface-preview.exe (agree)")
    parser.add_argument("--runner", help="runs the program, e.g. wine")
    parser.add_argument("--work", required=True, help="a folder for the runs' files")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    {"errors": check_errors, "picture": check_picture, "output": check_output,
     "cases": check_cases,
     "agree": check_agree, "accuracy": check_accuracy,
     "grid": check_grid, "vector": check_vector,
     "export": check_export}[arguments.check](arguments)


if __name__ == "__main__":
    main()
