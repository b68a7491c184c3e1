# Compares each step of one benchmark run with its base step: prints every step's median and its ratio
# to the base, and fails when the checked step costs more than LIMIT times the base (or has no figures).
#   python3 razoes.py [--goal=GOAL] RESULT.json LIMIT HEADER WIDTH BASE CHECKED SUBJECT CHECKED_TEXT BASE_TEXT NAME TEXT...
# HEADER titles the first column, WIDTH is its width; the NAME TEXT pairs are the steps, in the order
# printed (NAME is the last part of the run name); SUBJECT, CHECKED_TEXT and BASE_TEXT word the verdict.
# A GOAL below LIMIT is only reported (met or not, and how far): LIMIT alone decides the exit status,
# so that a goal not reached yet does not hide a regression behind a failure that is always there.
import json
import sys

argumentos = sys.argv[1:]
meta = None
if argumentos and argumentos[0].startswith("--goal="):
    meta = float(argumentos.pop(0).split("=", 1)[1])
arquivo, limite, cabecalho, largura, base_nome, medido, assunto, texto_medido, texto_base = argumentos[0:9]
limite, largura = float(limite), int(largura)
passos = list(zip(argumentos[9::2], argumentos[10::2]))
with open(arquivo) as f:
    dados = json.load(f)
medianas = {}
for b in dados["benchmarks"]:
    if b.get("aggregate_name") == "median":
        # "group/step/real_time" under real time, the bare step's name otherwise
        nome = b["run_name"]
        medianas[nome.split("/")[1] if "/" in nome else nome] = b["real_time"]
base = medianas.get(base_nome)
print()
print(f"{cabecalho:<{largura}} {'median (us)':>12} {'ratio':>7}")
for nome, texto in passos:
    t = medianas.get(nome)
    if t is None:
        print(f"{texto:<{largura}} no figures")
        continue
    print(f"{texto:<{largura}} {t:>12.1f} {t / base if base else float('nan'):>7.2f}")
print()
if not base or medido not in medianas:
    print(f"FAIL: no figures for {assunto}.")
    sys.exit(1)
razao = medianas[medido] / base
if meta is not None:
    if razao <= meta:
        print(f"GOAL MET: {texto_medido} costs {razao:.2f}x {texto_base} (goal: at most {meta:g}x).")
    else:
        print(f"GOAL NOT MET: {texto_medido} costs {razao:.2f}x {texto_base}, {razao / meta:.2f} times the goal of {meta:g}x.")
if razao > limite:
    print(f"FAIL: {texto_medido} costs {razao:.2f}x {texto_base}, more than {limite:g}x.")
    sys.exit(1)
print(f"OK: {texto_medido} costs {razao:.2f}x {texto_base} (at most {limite:g}x).")
