#!/usr/bin/env bash
# Makes the pictures of the first-day guide (docs/guia-primeiro-dia.md) again, from the program as it
# is now: a fresh program folder with its own database, made by ./run.sh setup as a shop's first run
# makes them, and the program on a virtual display (Xvfb, 1366x768), driven by xdotool and
# photographed by ImageMagick.
#
#   scripts/capturas-guia.sh [FOLDER]   writes the pictures into FOLDER (default docs/imagens)
#
# Run it by hand when the screens change; ./test.sh does not run it. It builds as ./run.sh does
# (KESTRUNOVA_NO_BUILD=1 uses the programs already built, see run.sh). Its database cluster listens on
# the first free port from KESTRUNOVA_PGPORT (default 57432). The program folder, its cluster and the
# display are removed however the script ends.
#
# Each screen is opened the same way every time: the program is started anew with
# KESTRUNOVA_COMANDO_INICIAL naming the ribbon command it runs right after the login, and the login is
# typed. Only the few steps inside a screen (a tab, a button) are clicks, at fixed points of the
# display. Without a window manager the windows have no frame: each picture gets one drawn, with the
# window's title, from what xwininfo says of the windows on the screen.
#
# The first pictures show the empty shop of a first run. After the settings the script writes a small
# sample shop into its own database (payment forms, categories, products, tables, a waiter and a
# courier: what the guide's register steps type in), so that the later screens have something to show.
#
# The NFC-e pictures need what a shop gets from outside, made or copied here into the script's own
# folders: a test certificate for the sample company (made with openssl, in the certificate store of a
# home folder of the script's own, which the program is started with; the machine key is the script's
# own too, KESTRUNOVA_KEY_FILE), the layout's schema files (KESTRUNOVA_TEST_SCHEMAS_NFE, or
# ../shared/testdata/nfe/schemas/PL_009_V4 beside the repository, as ./test.sh finds them) and a few
# rows of the IBPT table. The NFC-e is issued in homologation with the proxy on a closed loopback port:
# the tax authority "cannot be reached", nothing leaves the machine, and the note goes in contingency.
#
# Needs the packages xvfb, xdotool, imagemagick and x11-utils (xwininfo), which only this script uses:
# they are not in scripts/packages.txt.
set -euo pipefail

caller_dir=$(pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
out=${1:-$root/docs/imagens}
case $out in /*) ;; *) out=$caller_dir/$out ;; esac

die() {
  echo "capturas-guia.sh: $*" >&2
  if [ -s "${work:-}/programa.log" ]; then
    echo "The end of the program's output:" >&2
    tail -n 20 "$work/programa.log" >&2
  fi
  exit 1
}

for tool in Xvfb xdotool import convert xwininfo openssl; do
  command -v "$tool" >/dev/null ||
    die "$tool is missing: install the packages xvfb, xdotool, imagemagick and x11-utils."
done
schemas=${KESTRUNOVA_TEST_SCHEMAS_NFE:-$root/../shared/testdata/nfe/schemas/PL_009_V4}
[ -f "$schemas/leiauteNFe_v4.00.xsd" ] ||
  die "the NF-e layout's schema files are not in $schemas (set KESTRUNOVA_TEST_SCHEMAS_NFE)."

build=${KESTRUNOVA_RELEASE_DIR:-$root/build-release}
if [ "${KESTRUNOVA_NO_BUILD:-}" = 1 ] && [ -n "${KESTRUNOVA_BUILD_DIR:-}" ]; then
  build=$KESTRUNOVA_BUILD_DIR
fi
case $build in /*) ;; *) build=$caller_dir/$build ;; esac

work=$(mktemp -d)
home=$work/programa
# The program's own home folder (its certificate store) and machine key, apart from the user's.
casa=$work/casa
export KESTRUNOVA_KEY_FILE=$work/machine.key
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
prog_pid=
xvfb_pid=

cleanup() {
  set +e
  parar
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ -d "$home" ]; then
    local cluster
    cluster=$(readlink -f "$home/pgdata")
    KESTRUNOVA_HOME=$home ./run.sh stop >/dev/null 2>&1
    case $cluster in "$home"/* | /var/lib/kestrunova/*) rm -rf "$cluster" ;; esac
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The program folder and its database, as a shop's first run makes them ----
KESTRUNOVA_HOME=$home KESTRUNOVA_PGPORT=${KESTRUNOVA_PGPORT:-57432} ./run.sh setup | tee "$work/setup.log"
senha_admin=$(sed -n 's/^  first login: user ADMIN, password \([A-Z0-9]*\)$/\1/p' "$work/setup.log")
senha_dono=$(sed -n 's/^  schema owner, for the schema updater: role kestrunova, password \([A-Z0-9]*\)$/\1/p' "$work/setup.log")
porta=$(sed -n 's/^  database: kestrunova on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/setup.log")
if [ -z "$senha_admin" ] || [ -z "$senha_dono" ] || [ -z "$porta" ]; then
  die "./run.sh setup did not print the first login, the owner's password and the port."
fi
bin=$build/bin/kestrunova
[ -x "$bin" ] || die "$bin is not built."

# ---- What a shop gets from outside for its NFC-e ----
# The company's certificate: an RSA key and a certificate for the sample company's CNPJ, valid for a
# year, as a password-protected PFX in the user's certificate store.
cnpj=34826157000192
senha_certificado=Exemplo-Certificado-1
store=$casa/.config/kestrunova/certificados/My
mkdir -p "$store" "$work/certificado"
chmod -R go-rwx "$casa"
openssl req -x509 -newkey rsa:2048 -nodes -days 365 -keyout "$work/certificado/chave.key" \
  -out "$work/certificado/cert.pem" -subj "/C=BR/O=ICP-Brasil/CN=RESTAURANTE EXEMPLO LTDA:$cnpj" \
  -set_serial 0x5E1A2B3C4D5E6F708192A3B4 2>/dev/null
openssl pkcs12 -export -inkey "$work/certificado/chave.key" -in "$work/certificado/cert.pem" \
  -passout "pass:$senha_certificado" -out "$store/restaurante-exemplo.pfx"
chmod 600 "$store/restaurante-exemplo.pfx"
# The layout's schema files, where the program looks for them.
mkdir -p "$home/NFCe/Schemas"
cp "$schemas"/*.xsd "$home/NFCe/Schemas/"
# A few rows of the state's IBPT table, in its published layout.
printf '%s\r\n' \
  'codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;versao;fonte' \
  '20052000;;0;"Batatas preparadas ou conservadas,nao congeladas";4.20;6.40;7.00;0.00;01/11/2019;31/01/2020;0C3829;19.2.B;IBPT/empresometro.com.br' \
  '21069090;;0;"Outros preparacoes alimenticias";4.20;19.99;7.00;0.00;01/11/2019;31/01/2020;0C3829;19.2.B;IBPT/empresometro.com.br' \
  '22021000;;0;"Agua incl.mineral/gaseif.adicion.acucar, aromatizada,etc";14.87;23.01;18.00;0.00;01/11/2019;31/01/2020;0C3829;19.2.B;IBPT/empresometro.com.br' \
  '22030000;;0;"Cervejas de malte";13.54;15.81;22.00;0.00;01/11/2019;31/01/2020;0C3829;19.2.B;IBPT/empresometro.com.br' \
  >"$work/TabelaIBPTaxSP19.2.B.csv"

sql() {
  PGHOST=127.0.0.1 PGPORT=$porta PGUSER=kestrunova PGPASSWORD=$senha_dono PGDATABASE=kestrunova \
    psql -X -q -v ON_ERROR_STOP=1 "$@"
}

# ---- The virtual display ----
# A display number of its own, above those of desktops (from :0) and of xvfb-run -a (from :99), which
# other programs of a shared machine start and clean up.
for n in $(seq 170 229); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=:$n
    break
  fi
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || die "Xvfb did not start on any display from :170 to :229 (see $work/xvfb.log)."
mkdir -p "$out"

# The windows on the screen, the top one first: "ID<TAB>WxH+X+Y<TAB>title", the program's own
# helper windows left out.
janelas() {
  local id
  xwininfo -root -children | awk '/^ +0x/ && /"/ && !/Qt Selection Owner/ && !/: \(\) / {
      match($0, /"[^"]*"/); titulo = substr($0, RSTART + 1, RLENGTH - 2)
      n = split($0, c, " "); print c[1] "\t" c[n - 1] "\t" titulo }' |
    while IFS=$'\t' read -r id geo titulo; do
      if xwininfo -id "$id" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null; then printf '%s\t%s\t%s\n' "$id" "$geo" "$titulo"; fi
    done
}

# Waits until a window whose title matches the pattern is shown, then lets it paint.
esperar() {
  local padrao=$1
  for _ in $(seq 150); do
    if janelas | cut -f3 | grep -E -- "$padrao" >/dev/null; then
      sleep 0.8
      return 0
    fi
    sleep 0.2
  done
  janelas >&2
  die "no window \"$padrao\" appeared."
}

# Gives the keyboard to the top window (without a window manager the keys go where the pointer is).
focar() {
  local id
  id=$(janelas | sed -n 1p | cut -f1)
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
}

escrever() {
  xdotool type --delay 25 -- "$1"
}

teclas() {
  xdotool key --delay 60 "$@"
  sleep 0.5
}

clicar() {
  xdotool mousemove "$1" "$2" click 1
  sleep "${3:-0.8}"
}

parar() {
  if [ -n "$prog_pid" ]; then
    kill "$prog_pid" 2>/dev/null || true
    wait "$prog_pid" 2>/dev/null || true
    prog_pid=
  fi
}

# Starts the program anew, with the ribbon command to run after the login (or none).
iniciar() {
  parar
  HOME=$casa KESTRUNOVA_HOME=$home KESTRUNOVA_COMANDO_INICIAL=${1:-} "$bin" >>"$work/programa.log" 2>&1 &
  prog_pid=$!
  # The login has the program's name for its title, as the main window behind it.
  for _ in $(seq 150); do
    janelas | awk -F'\t' '$3 == "Kestrunova" && $2 !~ /^1366x/ { found = 1 } END { exit !found }' && break
    sleep 0.2
  done
  sleep 0.8
  xdotool mousemove 683 384
}

entrar() {
  focar
  escrever ADMIN
  teclas Tab
  escrever "$senha_admin"
  # Enter goes from field to field; on the button it logs in.
  teclas Return Return
}

# Starts the program, logs in and waits for the command's window.
abrir() {
  iniciar "$1"
  entrar
  esperar "$2"
}

# The manager's authorisation some screens ask for ("Identifique-se para continuar"): the first user
# holds every right. Its fields are clicked where they lie in the dialog, wherever that is shown.
autorizar() {
  local geo x y
  esperar 'Identifique-se'
  geo=$(janelas | sed -n 1p | cut -f2)
  IFS='x+' read -r _ _ x y <<<"$geo"
  clicar $((x + 169)) $((y + 41)) 0.2
  xdotool key ctrl+a
  escrever ADMIN
  clicar $((x + 169)) $((y + 69)) 0.2
  xdotool key ctrl+a
  escrever "$senha_admin"
  # Enter goes to the button; on the button it confirms.
  teclas Return Return
}

# Answers the message box on top with its only button (OK, at its bottom right).
ok() {
  local geo w h x y
  esperar 'Atenção'
  geo=$(janelas | sed -n 1p | cut -f2)
  IFS='x+' read -r w h x y <<<"$geo"
  clicar $((x + w - 52)) $((y + h - 24)) 1.2
}

# Answers "Sim" to the question on top (its first of two buttons, at its bottom right).
sim() {
  local geo w h x y
  esperar "$1"
  geo=$(janelas | sed -n 1p | cut -f2)
  IFS='x+' read -r w h x y <<<"$geo"
  clicar $((x + w - 138)) $((y + h - 24)) 1.5
}

# Photographs the screen into NAME.png, each window framed with its title as a desktop shows it: from
# the bottom window up, its frame is drawn and its own pixels are laid back over any frame below.
foto() {
  local nome=$1 args=() id geo titulo w h x y
  sleep 0.3
  import -window root "$work/tela.png"
  while IFS=$'\t' read -r id geo titulo; do
    IFS='x+' read -r w h x y <<<"$geo"
    [ "$w" -lt 1366 ] || continue
    titulo=${titulo% — Kestrunova}
    args+=(-stroke '#3b5670' -strokewidth 2 -fill none -draw "rectangle $((x - 1)),$((y - 1)) $((x + w)),$((y + h))")
    if [ "$y" -ge 26 ]; then
      args+=(-stroke none -fill '#3b5670' -draw "rectangle $((x - 2)),$((y - 26)) $((x + w + 1)),$((y - 1))"
        -fill white -font "$font" -pointsize 13 -annotate "+$((x + 8))+$((y - 8))" "${titulo//%/%%}")
    fi
    args+=('(' "$work/tela.png" -crop "${w}x${h}+${x}+${y}" +repage ')' -geometry "+${x}+${y}" -composite)
  done < <(janelas | tac)
  convert "$work/tela.png" "${args[@]}" -strip "$out/$nome.png"
  echo "  $out/$nome.png"
}

echo "Pictures of the first-day guide, into $out:"


# Types into the field at that point what it should hold, replacing what it held.
preencher() {
  clicar "$1" "$2" 0.2
  xdotool key ctrl+a
  escrever "$3"
}

# The company of the sample shop, on the settings' "Empresa" tab: the names, the CNPJ of its
# certificate, a State registration valid in São Paulo, the tax regime and the address, the city
# chosen by its name.
preencher_empresa() {
  clicar 292 90 # Empresa
  preencher 740 172 'RESTAURANTE EXEMPLO LTDA'
  preencher 740 200 'RESTAURANTE EXEMPLO'
  clicar 740 228 0.5 # Tipo
  clicar 373 229 0.3 # CNPJ
  preencher 740 256 '34.826.157/0001-92'
  preencher 740 284 '148.526.379.112'
  preencher 740 340 '1133334444'
  clicar 740 396 0.5 # Regime tributário
  clicar 410 397 0.3 # Simples Nacional
  preencher 678 465 '01310-100'
  preencher 720 493 'AVENIDA PAULISTA'
  preencher 720 521 '1000'
  preencher 720 577 'BELA VISTA'
  preencher 830 605 'sao paulo'
  sleep 1
  clicar 580 622 0.5 # São Paulo - SP, from the list
}

# Where the top window lies: "X Y W H".
geometria() {
  local geo w h x y
  geo=$(janelas | sed -n 1p | cut -f2)
  IFS='x+' read -r w h x y <<<"$geo"
  echo "$x $y $w $h"
}

# The print dialog the NFC-e receipt asks, with no printer queue on this display: cancelled, which
# prints nothing and fails nothing.
sem_impressora() {
  local x y w h
  for _ in $(seq 40); do
    janelas | cut -f3 | grep -E '^Imprimir' >/dev/null && break
    sleep 0.25
  done
  if janelas | cut -f3 | grep -E '^Imprimir' >/dev/null; then
    sleep 0.5
    read -r x y w h < <(geometria)
    clicar $((x + w - 52)) $((y + h - 24)) 1.5
  fi
}

# ---- The first start: the login and the main window ----
iniciar
focar
escrever ADMIN
foto 01-login
teclas Tab
escrever "$senha_admin"
teclas Return Return
sleep 1.5
foto 02-janela-principal

# ---- The company and this terminal's settings ----
abrir "CONFIGURAÇÃO PRINCIPAL" 'Identifique-se'
foto 03-autorizacao
autorizar
esperar 'Configurações'
preencher_empresa
foto 04-empresa
clicar 225 90 # Geral: the backup's tool and folder
preencher 766 325 "$(command -v pg_dump || echo /usr/lib/postgresql/15/bin/pg_dump)"
preencher 766 353 "$home/backup"
foto 05-configuracao-geral
clicar 790 90 # Comanda: the range of tab numbers, which the form checks before it saves
xdotool mousemove 680 500 click --repeat 15 --delay 30 5
sleep 0.5
preencher 690 656 1
preencher 690 684 999
foto 06-comandas
clicar 875 90 # Impressão
foto 07-impressao
clicar 675 439 1.2 # Cozinha: "Configurar impressora ESC/POS"
ok
esperar 'ESC/POS'
preencher 675 108 'TCP:192.168.0.50:9100'
foto 08-impressora-cozinha
parar
# Saved: the printer form and the settings, each with its own confirmation.
abrir "CONFIGURAÇÃO PRINCIPAL" 'Identifique-se'
autorizar
esperar 'Configurações'
preencher_empresa
clicar 225 90
preencher 766 325 "$(command -v pg_dump || echo /usr/lib/postgresql/15/bin/pg_dump)"
preencher 766 353 "$home/backup"
clicar 790 90
xdotool mousemove 680 500 click --repeat 15 --delay 30 5
sleep 0.5
preencher 690 656 1
preencher 690 684 999
clicar 234 58 # Confirmar
sim 'ATENÇÃO'
parar

# ---- The NFC-e: the certificate, its settings in homologation, the IBPT table ----
abrir "CONFIGURAÇÃO PRINCIPAL" 'Identifique-se'
autorizar
esperar 'Configurações'
clicar 458 90 # NFE / NFCe
clicar 228 137 # Utiliza NFe / NFCe
clicar 440 179 # Certificado
preencher 736 269 "$senha_certificado"
clicar 736 379 1.5 # Selecionar Certificado
esperar 'Selecionar Certificado'
foto 36-nfce-certificado
sim 'Selecionar Certificado' # Confirma, at its bottom right
clicar 258 179 # Dados NFCe
clicar 240 294 0.3 # Sugerir emitir em contingência na ocorrência de erros
preencher 776 349 '000001'
preencher 776 377 'A1B2C3D4-E5F6-4789-ABCD-0123456789EF'
preencher 712 474 1 # Série
foto 37-nfce-dados
clicar 590 179 # WebService
clicar 792 241 0.8 # Selecione UF de Destino
clicar 467 733 0.5 # SP
foto 38-nfce-webservice
# This script's own: the tax authority behind a closed loopback port, so that nothing leaves the machine.
preencher 792 444 '127.0.0.1'
preencher 792 472 '9'
clicar 234 58 # Confirmar
sim 'ATENÇÃO'
parar

abrir "ATUALIZAR TABELA IBPT" 'Tabela IBPT'
# The file name field has the focus.
escrever "$work/TabelaIBPTaxSP19.2.B.csv"
teclas Return
sleep 2
esperar 'Atenção'
foto 39-ibpt
ok
parar

# ---- The registers: what the guide's first steps type in ----
# The rest of the sample shop is written straight into this script's own database, so that the
# later pictures have products, tables and payment forms to show.
hash=$(printf 'GARCOM\n' | "$build/bin/kestrunova-setup" hash-senha)
sql -v hash="$hash" <<'SQL'
begin;
insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);
insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'BEBIDAS', 4), (1, 2, 'PRATOS', 4), (1, 3, 'PORÇÕES', 4);
insert into materiais (emp_001, mat_001, mat_004, mat_003, mat_008, uni_001, cat_001, id_setor, sit_001, disponivel, ncm) values
  (1, 1, '1', 'REFRIGERANTE LATA', 6.00, 1, 1, 1, 4, true, '22021000'),
  (1, 2, '2', 'CERVEJA LONG NECK', 9.50, 1, 1, 1, 4, true, '22030000'),
  (1, 3, '3', 'SUCO DE LARANJA', 8.00, 1, 1, 1, 4, true, '21069090'),
  (1, 4, '10', 'PRATO EXECUTIVO', 32.90, 1, 2, 1, 4, true, '21069090'),
  (1, 5, '11', 'FILÉ COM FRITAS', 58.00, 1, 2, 1, 4, true, '21069090'),
  (1, 6, '20', 'PORÇÃO DE FRITAS', 24.00, 1, 3, 1, 4, true, '20052000');
-- "Definir como Tributado" on the products' fiscal tab.
update materiais set orm_codigo = 0, cfop_consumidor = '5102', cst_consumidor = 0, cso_codigo = 102,
  pis_codigo_saida = 49, cof_codigo_saida = 49 where emp_001 = 1;
insert into formapgto (emp_001, for_001, for_002, sfi_codigo, bandeira_cartao, sit_001) values
  (1, 1, 'DINHEIRO', 1, null, 4), (1, 2, 'CRÉDITO VISA', 3, 'V', 4), (1, 3, 'DÉBITO MASTER CARD', 4, 'M', 4);
insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001)
  select 1, n, 'MESA ' || to_char(n, 'FM00'), n, 4 from generate_series(1, 12) n;
insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, dat_001_1, b_funcao_garcom, b_funcao_entregador) values
  (2, 'JOÃO', 'JOAO', :'hash', 4, localtimestamp, true, false),
  (3, 'PEDRO', 'PEDRO', :'hash', 4, localtimestamp, false, true);
commit;
SQL

abrir " FORMAS DE PAGAMENTO" 'Formas de Pagamento'
clicar 1009 573 1.2 # Novo
esperar 'Cadastro de Forma de Pagamento'
preencher 790 269 'PIX'
foto 09-forma-pagamento
abrir " CATEGORIA" 'Categoria'
clicar 1009 573 1.2
esperar 'Cadastro de Categoria'
preencher 541 223 'SOBREMESAS'
foto 10-categoria
abrir " PRODUTOS" '[Pp]rodutos'
foto 11-produtos
clicar 1050 638 1.5 # Novo
esperar 'Cadastro de produtos'
foto 11-produto-novo
abrir " MESAS" 'CADASTRO DE MESAS'
clicar 552 483 0.8 # Novo
preencher 738 278 'MESA'
preencher 730 307 13
preencher 730 336 20
foto 12-mesas
abrir " USUÁRIOS" 'Usuários'
clicar 1009 573 1
autorizar
esperar 'Cadastro de Usuários'
preencher 685 81 'MARIA'
preencher 310 109 'MARIA'
clicar 121 173 0.2 # Balcão
clicar 121 251 0.2 # Mesa
clicar 121 396 0.2 # Garçom
foto 13-usuario

# ---- The day: the register, a table, a counter sale, a delivery, a withdrawal, the closing ----
abrir "ABERTURA DE CAIXA" 'Identifique-se'
autorizar
# Until the till's printer is chosen on the settings' "Impressão" tab the register says so first.
ok
esperar 'ABERTURA DE CAIXA'
focar
escrever '150,00'
foto 14-abertura-caixa
clicar 278 568 1.5 # Confirma: the opening's slip, on the screen while no printer is set
foto 15-abertura-comprovante
clicar 821 668 1

abrir " &ATENDIMENTOS" 'KESTRUNOVA'
foto 16-mapa-mesas
focar
escrever 5
teclas Return
esperar 'Lançamentos de Produtos'
for item in '10 2' '2 2' '20 1'; do
  read -r codigo quantidade <<<"$item"
  escrever "$codigo"
  teclas Tab
  escrever "$quantidade"
  clicar 1071 115 0.8 # Inserir
done
foto 17-lancamento-itens
teclas F7 # sends the order to production and goes back to the map
sleep 1.5
foto 18-mapa-mesa-ocupada
focar
teclas F6 # Pagamento
esperar 'FECHAMENTO MESA'
foto 19-fechamento-mesa
clicar 568 458 1.5 # Confirma
esperar '^Fechamento'
focar
escrever '120,00'
clicar 745 361 0.8 # Dinheiro
foto 20-fechamento-pagamento
clicar 1025 630 1.5 # Confirma
esperar 'Menu fiscal'
foto 21-menu-fiscal
focar
teclas 4 # the NFC-e: the authority cannot be reached, the contingency is offered
esperar 'Atenção'
foto 40-nfce-contingencia
sim 'Atenção' # issued offline, kept to be sent later
sem_impressora
parar

# The fiscal sales: the NFC-e waiting to be sent.
abrir "SAT EMITIDOS" 'Consulta de vendas Fiscais'
read -r x y w h < <(geometria)
clicar $((x + 929)) $((y + 76)) 0.3 # NFCe
clicar $((x + 1047)) $((y + 79)) 1.5 # Pesquisar
foto 41-vendas-fiscais
parar

abrir " &BALCÃO" 'Venda Balcão'
focar
teclas F1 # Abertura
escrever 1
teclas Tab
escrever 2
teclas Return Return
escrever 3
teclas Return Return Return
foto 22-balcao
teclas F6 # Finalizar venda
esperar '^Fechamento'
foto 23-balcao-fechamento
clicar 680 337 0.8 # Dinheiro
clicar 960 606 1.5 # Confirma
ok
parar

abrir " &DELIVERY" 'DELIVERY'
foto 24-delivery
focar
teclas F5 # Novo cliente
esperar 'CADASTRO DE CLIENTES'
preencher 546 177 'ANA SOUZA'
# The company's postal code, kept when the settings were saved, brings the street and the city.
preencher 398 280 '01310100'
teclas Tab
preencher 398 314 '200'
preencher 1025 416 '(11) 3333-4444' # Telefone 1
foto 25-delivery-cliente
clicar 1040 658 1.2 # Salvar
parar
# The customer found by her telephone; Enter on her starts the order.
abrir " &DELIVERY" 'DELIVERY'
focar
escrever 3333
teclas Return
clicar 280 171 0.5
teclas Return
esperar '^Venda'
for item in '11 1' '1 2'; do
  read -r codigo quantidade <<<"$item"
  preencher 254 263 "$codigo"
  teclas Tab
  xdotool key ctrl+a
  escrever "$quantidade"
  clicar 1133 263 0.8 # Inserir item
done
foto 26-delivery-pedido
clicar 705 678 1.5 # Confirmar: the order's payment, registered now and received when it comes back
esperar 'Delivery - Fechamento'
focar
escrever '100,00'
clicar 754 286 0.8 # Dinheiro
foto 27-delivery-pagamento
clicar 1034 650 1.8 # Confirma
clicar 1157 608 1.2 # Confirmar saída (F7)
esperar 'Seleção de Entregador'
foto 28-delivery-entregador
clicar 468 548 1.5 # Confirma: the order is in transit
clicar 800 72 1 # EM TRÂNSITO
clicar 700 171 0.5
clicar 683 636 1.5 # Finalizar Pedido (F6)
esperar 'Finalizar'
foto 29-delivery-finalizar
clicar 448 538 1 # Confirma
sim 'Atenção'
esperar 'Menu fiscal'
focar
teclas 2 # the non-fiscal receipt, as at the table
ok
parar

abrir "SANGRIA (SAÍDA)" 'Identifique-se'
autorizar
ok
esperar 'Movimento de Caixa'
focar
escrever '100,00'
foto 30-sangria
clicar 468 523 1.2 # Confirma
autorizar
ok

abrir "CAIXA ATUAL" 'Atenção'
ok
esperar 'Caixa - Status'
foto 31-caixa-status

abrir "FECHAMENTO DE CAIXA" 'Identifique-se'
autorizar
ok
esperar 'FECHAMENTO DE CAIXA'
# The cash counted: 150,00 of the opening, 108,80 of the table, 20,00 of the counter and 70,00 of the
# delivery, less the 100,00 withdrawn: 248,80, typed on the keypad.
for tecla in '376 372' '290 312' '376 252' '290 432' '376 252' '376 432' '462 492'; do
  read -r x y <<<"$tecla"
  clicar "$x" "$y" 0.3
done
foto 32-fechamento-caixa
clicar 529 568 1.5 # Confirma: the NFC-e in contingency are sent first, and cannot be
esperar 'Atenção'
ok # "Erros ao transmitir NFCe's...": the log not opened
esperar 'Atenção'
sim 'Atenção' # "...continuar com o fechamento do caixa mesmo assim?"
sleep 1
foto 33-fechamento-comprovante
clicar 821 668 1

abrir " BACKUP" 'Atenção'
foto 34-backup
focar
teclas Return
sleep 3
esperar 'Atenção'
foto 35-backup-concluido
parar
echo "Done: the pictures are in $out."
