#!/usr/bin/python3
"""Reads a spreadsheet back with openpyxl and prints what the export tests check, as JSON."""
import json
import sys

import openpyxl

livro = openpyxl.load_workbook(sys.argv[1])
saida = {"folhas": livro.sheetnames, "linhas": []}
folha = livro[livro.sheetnames[0]]
for linha in folha.iter_rows():
    celulas = []
    for c in linha:
        celulas.append({
            "valor": c.value if isinstance(c.value, (str, type(None), bool)) else repr(c.value),
            "tipo": c.data_type,
            "formato": c.number_format,
            "fonte": c.font.name,
            "tamanho": c.font.sz,
            "negrito": bool(c.font.b),
            "alinhamento": c.alignment.horizontal,
        })
    saida["linhas"].append(celulas)
print(json.dumps(saida))
