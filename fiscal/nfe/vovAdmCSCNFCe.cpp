#include "vovAdmCSCNFCe.h"

#include <Relogio.h>

#include <vovAuxiliar.h>

#include <QDateTime>

bool TAdmCSCNFCe::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wGrupo(QStringLiteral("admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"") + Versao + QLatin1Char('"'));
    Gerador.wCampo(tcStr, QStringLiteral("AP03"), QStringLiteral("tpAmb"), 1, 1, 1, TipoAmbienteToStr(tpAmb),
                   QStringLiteral("Identificação do Ambiente"));
    Gerador.wCampo(tcStr, QStringLiteral("AP04"), QStringLiteral("indOp"), 1, 1, 1, IndOperacaoToStr(indOP),
                   QStringLiteral("Indicador de Operação"));
    Gerador.wCampo(tcStr, QStringLiteral("AP05"), QStringLiteral("raizCNPJ"), 8, 8, 1, raizCNPJ, QStringLiteral("Raiz do CNPJ"));
    if (indOP == ioRevogaCSC) {
        Gerador.wGrupo(QStringLiteral("dadosCsc"));
        Gerador.wCampo(tcStr, QStringLiteral("AP07"), QStringLiteral("idCsc"), 6, 6, 1, IntToStrComZeros(idCsc, 6),
                       QStringLiteral("Identificador do CSC"));
        // The writer's size alerts quote the value, and alert lines reach logs and messages: the
        // code is masked in them.
        const qsizetype antes = Gerador.ListaDeAlertas.size();
        Gerador.wCampo(tcStr, QStringLiteral("AP08"), QStringLiteral("codigoCsc"), 16, 16, 1, codigoCsc,
                       QStringLiteral("Código do CSC"));
        const QString citado = QStringLiteral(" [") + codigoCsc + QLatin1Char(']');
        const QString mascarado = QStringLiteral(" [") + QString(codigoCsc.size(), QLatin1Char('*')) + QLatin1Char(']');
        for (qsizetype i = antes; i < Gerador.ListaDeAlertas.size(); ++i)
            Gerador.ListaDeAlertas[i].replace(citado, mascarado);
        Gerador.wGrupo(QStringLiteral("/dadosCsc"));
    }
    Gerador.wGrupo(QStringLiteral("/admCscNFCe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

QString TAdmCSCNFCe::ObterNomeArquivo() const
{
    return plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("-ped-csc.xml");
}

bool TRetAdmCSCNFCe::LerXml()
{
    try {
        Leitor.Grupo = Leitor.Arquivo;
        if (Leitor.rExtrai(1, QStringLiteral("retAdmCscNFCe")).isEmpty())
            return false;
        bool ok = false;
        versao = Leitor.rAtributo(QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, QStringLiteral("tpAmb")).toString());
        indOP = StrToIndOperacao(ok, Leitor.rCampo(tcStr, QStringLiteral("indOp")).toString());
        cStat = Leitor.rCampo(tcInt, QStringLiteral("cStat")).toInt();
        xMotivo = Leitor.rCampo(tcStr, QStringLiteral("xMotivo")).toString();
        bool achou = false;
        for (int n = 1;; ++n) {
            if (Leitor.rExtrai(2, QStringLiteral("dadosCsc"), QString(), n).isEmpty())
                break;
            achou = true;
            TRetdadosCscCollectionItem& d = *dadosCsc.New();
            d.idCsc = Leitor.rCampo(tcInt, QStringLiteral("idCsc")).toInt();
            d.codigoCsc = Leitor.rCampo(tcStr, QStringLiteral("codigoCsc")).toString();
        }
        if (!achou)
            dadosCsc.New();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
