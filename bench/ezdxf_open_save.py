#!/usr/bin/env python3
"""The Python DXF library's open and save of a drawing: ezdxf_open_save.py IN OUT."""
import sys

import ezdxf

ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])
