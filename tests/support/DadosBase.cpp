/*
 * Runs the schema updater over the program's own seed lists on the test's connection and turns an
 * unfinished result into an exception.
 */
#include "DadosBase.h"

#include "AtualizadorBanco.h"

#include <Abortar.h>

#include <chrono>

namespace testsupport {

void CarregarDadosBase(BancoTeste& banco)
{
    const TResultadoAtualizacao r =
        AtualizarBanco(banco.conexao(), SementesBanco(TDadosAtualizacao::ListasDoPrograma()), std::chrono::seconds(5));
    if (!r.concluida)
        throw plat::Erro(QStringLiteral("Os dados de base não foram carregados: ") + r.mensagem());
}

}  // namespace testsupport
