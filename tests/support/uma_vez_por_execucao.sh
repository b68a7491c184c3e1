# Sourced by the scripts that make the tests' files (the certificate scripts): under ./test.sh they
# are made once for the whole run and every caller gets its own copy of them.
#
# uma_vez_por_execucao SCRIPT DIR: when KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO names the run's folder, the
# first caller runs SCRIPT into a folder of its own there (the others wait for it), each caller copies
# those files into DIR, and the calling script ends. Without the run's folder (a test program started
# by hand) it returns, and the caller makes its files itself as before.
uma_vez_por_execucao() {
  local script=$1 destino=$2
  local base=${KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO:-}
  if [ -z "$base" ] || [ ! -d "$base" ] || ! command -v flock >/dev/null 2>&1; then
    return 0
  fi
  local feitos
  feitos="$base/$(basename "$script" .sh)"
  (
    flock 9
    if [ ! -e "$feitos.pronto" ]; then
      rm -rf "$feitos"
      mkdir "$feitos"
      KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO='' bash "$script" "$feitos"
      : >"$feitos.pronto"
    fi
  ) 9>"$feitos.lock"
  cp -a "$feitos/." "$destino/"
  exit 0
}
