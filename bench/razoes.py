# Compares each step of one benchmark run with its base step: prints every step's median (in the base
# step's unit) and its ratio to the base, and fails when the checked step costs more than LIMIT times
# the base (or has no figures).
#   python3 razoes.py RESULT.json LIMIT HEADER WIDTH BASE CHECKED SUBJECT CHECKED_TEXT BASE_TEXT NAME TEXT...
# HEADER titles the first column, WIDTH is its width; the NAME TEXT pairs are the steps, in the order
# printed (NAME is the last part of the run name); SUBJECT, CHECKED_TEXT and BASE_TEXT word the verdict.
import sys

from medianas import medianas, tempo

argumentos = sys.argv[1:]
arquivo, limite, cabecalho, largura, base_nome, medido, assunto, texto_medido, texto_base = argumentos[0:9]
limite, largura = float(limite), int(largura)
passos = list(zip(argumentos[9::2], argumentos[10::2]))
# "group/step" (real time's suffix left out), the bare step's name otherwise
entradas = {nome.split("/")[1] if "/" in nome else nome: b for nome, b in medianas(arquivo).items()}
unidade = entradas[base_nome].get("time_unit", "ns") if base_nome in entradas else "us"
tempos = {nome: tempo(b, unidade) for nome, b in entradas.items()}
base = tempos.get(base_nome)
print()
print(f"{cabecalho:<{largura}} {'median (' + unidade + ')':>12} {'ratio':>7}")
for nome, texto in passos:
    t = tempos.get(nome)
    if t is None:
        print(f"{texto:<{largura}} no figures")
        continue
    print(f"{texto:<{largura}} {t:>12.1f} {t / base if base else float('nan'):>7.2f}")
print()
if not base or medido not in tempos:
    print(f"FAIL: no figures for {assunto}.")
    sys.exit(1)
razao = tempos[medido] / base
if razao > limite:
    print(f"FAIL: {texto_medido} costs {razao:.2f}x {texto_base}, more than {limite:g}x.")
    sys.exit(1)
print(f"OK: {texto_medido} costs {razao:.2f}x {texto_base} (at most {limite:g}x).")
