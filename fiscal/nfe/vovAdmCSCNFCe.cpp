/*
 * Builds the request that queries, creates or revokes an NFC-e security code, and reads the reply
 * into fields and a list of codes. GerarXML appends element by element to Gerador and judges
 * success by its alert list. LerXml hands a lambda to TLeitorResposta::LerSemErros, which supplies
 * the reader the lambda pulls from.
 */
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
    // Only a revocation names an existing code, so the other operations leave out the whole group,
    // whatever idCsc and codigoCsc hold.
    if (indOP == ioRevogaCSC) {
        Gerador.wGrupo(QStringLiteral("dadosCsc"));
        Gerador.wCampo(tcStr, QStringLiteral("AP07"), QStringLiteral("idCsc"), 6, 6, 1, IntToStrComZeros(idCsc, 6),
                       QStringLiteral("Identificador do CSC"));
        // The writer's size alerts quote the value, and alert lines reach logs and messages: the
        // code is masked in them.
        const qsizetype antes = Gerador.ListaDeAlertas.size();
        Gerador.wCampo(tcStr, QStringLiteral("AP08"), QStringLiteral("codigoCsc"), 16, 16, 1, codigoCsc,
                       QStringLiteral("Código do CSC"));
        // Matches the way an alert quotes a value, a space and brackets around it. The mask keeps
        // the length, so a size alert still makes sense: a five-character code becomes " [*****]".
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
    // Items from earlier readings stay. Each run of the lambda first cuts the list back to this
    // count, so with 2 items held, a repeated run starts from 2 again.
    const qsizetype antes = dadosCsc.Count();
    return TLeitorResposta::LerSemErros(Leitor, UsarArvore, m_lidoNaArvore, [&](TLeitorResposta& l) {
        TLeitorResposta::Truncar(dadosCsc, antes);
        l.Documento();
        if (!l.Extrai(1, QStringLiteral("retAdmCscNFCe")))
            return false;
        bool ok = false;
        versao = l.Atributo(QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(ok, l.Str(QStringLiteral("tpAmb")));
        indOP = StrToIndOperacao(ok, l.Str(QStringLiteral("indOp")));
        cStat = l.Int(QStringLiteral("cStat"));
        xMotivo = l.Str(QStringLiteral("xMotivo"));
        bool achou = false;
        for (int n = 1;; ++n) {
            if (!l.Extrai(2, QStringLiteral("dadosCsc"), n))
                break;
            achou = true;
            TRetdadosCscCollectionItem& d = *dadosCsc.New();
            d.idCsc = l.Int(QStringLiteral("idCsc"));
            d.codigoCsc = l.Str(QStringLiteral("codigoCsc"));
        }
        // With no dadosCsc group a blank item is added, so one item with idCsc 0 does not mean
        // that a code came.
        if (!achou)
            dadosCsc.New();
        return true;
    });
}
