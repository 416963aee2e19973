#!/usr/bin/env python3
"""A text PDF with the given number of pages and about the given size:
   make_pdf.py <pages> <megabytes> <out.pdf>"""
import sys

pages, megabytes, out = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
per_page = int(megabytes * 1024 * 1024 / pages)
line = "The Glimmet Den benchmark line of ordinary words, page {p} line {l}."
objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
kids = []
for p in range(pages):
    ops, l, size = ["BT /F1 6 Tf 8 TL 20 780 Td"], 0, 0
    while size < per_page:
        text = line.format(p=p + 1, l=l + 1)
        # Lines repeat down the page and wrap back to the top, as a dense report would.
        ops.append(f"({text}) Tj T*" if l % 95 else f"({text}) Tj 0 760 Td")
        size += len(ops[-1]) + 1
        l += 1
    ops.append("ET")
    stream = "\n".join(ops)
    kids.append(f"{len(objects) + 1} 0 R")
    objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {len(objects) + 2} 0 R "
                   "/Resources << /Font << /F1 3 0 R >> >> >>")
    objects.append(f"<< /Length {len(stream)} >>\nstream\n{stream}\nendstream")
objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>"
pdf = bytearray(b"%PDF-1.4\n")
offsets = []
for i, body in enumerate(objects):
    offsets.append(len(pdf))
    pdf += f"{i + 1} 0 obj\n{body}\nendobj\n".encode()
xref = len(pdf)
pdf += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
for o in offsets:
    pdf += f"{o:010d} 00000 n \n".encode()
pdf += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(out, "wb").write(pdf)
