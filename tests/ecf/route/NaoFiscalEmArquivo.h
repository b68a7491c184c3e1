#pragma once
// The non-fiscal printer as an installed terminal has it on a file port: its state file made
// beforehand with the route's rates (18 % and 12 %) and payment forms (cash, the card, a voucher),
// the legal notice turned off, and nothing printed yet.
#include <DonoECFTeste.h>
#include <RespondedorTeste.h>

#include <VOZaECFArquivoIni.h>
#include <VOZaECFNaoFiscal.h>

#include <QFile>

namespace testsupport {

// `saida`: the port's file; `ini`: the printer's state file in the program folder.
inline void PrepararNaoFiscalEmArquivo(const QString& saida, const QString& ini)
{
    ecfteste::DonoECFTeste dono(QStringLiteral("FILE:") + saida);
    TVOZaECFNaoFiscal ecf(&dono);
    dono.driver = &ecf;
    ecf.SetIntervaloAposComando(0);
    RespondedorTeste respondedor;
    respondedor.responderProxima(plat::Resposta::Sim);
    ecf.Ativar();
    ecf.ProgramaAliquota(plat::Decimal(18), QLatin1Char('T'), QString());
    ecf.ProgramaAliquota(plat::Decimal(12), QLatin1Char('T'), QString());
    for (const char* forma : {"VISA CREDITO", "TICKET"}) {
        QString descricao = QString::fromLatin1(forma);
        ecf.ProgramaFormaPagamento(descricao, true, QString());
    }
    ecf.Desativar();
    TVOZaECFArquivoIni arquivo(ini);
    arquivo.Carregar();
    arquivo.WriteString(QStringLiteral("Variaveis"), QStringLiteral("Aviso_Legal"), QStringLiteral("NAO"));
    arquivo.Gravar();
    QFile::remove(saida);
}

}  // namespace testsupport
