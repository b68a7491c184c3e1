/*
 * Keeps an answer as "name = value" lines and maps them onto the common response fields.
 * GravaInformacao brings each value to one stored form, without its outer quotes and with its
 * bytes escaped; ConteudoToProperty relies on that form when it reads the lines back. Names are
 * compared in lower case, and lines with other names are passed over. Instalments arrive as two
 * parallel lists, which are paired only after every line has been read.
 */
#include "VOZaTEFDRespVeSPague.h"

#include "VOZaTEFDVeSPagueCmd.h"

#include <TextoAnsi.h>
#include <VOZaInformacoes.h>

#include <memory>

TVOZaTEFDRespVeSPague::TVOZaTEFDRespVeSPague()
{
    TipoGP = TVOZaTEFDTipo::gpVeSPague;
}

// Blanks are trimmed before the quotes go, so blanks inside the quotes survive. At most one quote
// is taken from each end, which leaves the inner quotes of a list: "a";"b" is stored as a";"b.
void TVOZaTEFDRespVeSPague::GravaInformacao(const QString& APalavraChave, const QString& AInformacao)
{
    QString v = AInformacao.trimmed();
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    // Unescaping first brings escaped and raw input to the same bytes, so a value that comes in
    // already escaped is not escaped a second time.
    const QByteArray bytes = TVOZaTEFDVeSPagueCmd::Desescapar(plat::TextoParaAnsi(v));
    m_conteudo->GravaInformacao(APalavraChave, QString::fromLatin1(TVOZaTEFDVeSPagueCmd::Escapar(bytes)));
}

void TVOZaTEFDRespVeSPague::ConteudoToProperty()
{
    using Cmd = TVOZaTEFDVeSPagueCmd;
    ValorTotal = plat::Decimal();
    ImagemComprovante1aVia().clear();
    ImagemComprovante2aVia().clear();
    QString valoresParcelas, vencimentosParcelas;
    bool temValores = false, temVencimentos = false;
    // Both kinds of line break count as one, so a receipt with CR LF leaves no stray CR at the
    // line ends.
    const auto linhas = [](const QString& t) {
        QString s = t;
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return s.split(QLatin1Char('\n'));
    };
    for (const QString& linha : m_conteudo->Conteudo()) {
        // The first " = " ends the name, so a value may hold that text itself. Lines without it,
        // blanks included, are skipped.
        const qsizetype p = linha.indexOf(QStringLiteral(" = "));
        if (p < 0)
            continue;
        const QString chave = linha.left(p).trimmed().toLower();
        const QString guardado = linha.mid(p + 3);
        // guardado is the value as stored and valor the one for reading. The numbered system lines
        // and the instalment lists below use guardado.
        const QString valor = Cmd::TextoDoValor(guardado);
        if (chave == u"transacao_administradora")
            NomeAdministradora = valor;
        else if (chave == u"transacao_autorizacao")
            CodigoAutorizacaoTransacao = guardado;
        else if (chave == u"transacao_codigo_vespague")
            NumeroLoteTransacao = valor.trimmed().toInt();
        else if (chave == u"transacao_comprovante_1via")
            ImagemComprovante1aVia() = linhas(valor);
        else if (chave == u"transacao_comprovante_2via")
            ImagemComprovante2aVia() = linhas(valor);
        else if (chave == u"transacao_data")
            DataHoraTransacaoComprovante = Cmd::TextoParaDataHora(valor);
        else if (chave == u"transacao_financiado")
            TipoParcelamento = valor.toLower() == u"estabelecimento" ? 0 : 1;
        else if (chave == u"transacao_nsu")
            NSU = valor;
        else if (chave == u"transacao_pagamento")
            ModalidadePagto = valor;
        else if (chave == u"transacao_parcela")
            QtdParcelas = valor.trimmed().toInt();
        else if (chave == u"transacao_parcela_valor") {
            // Only noted here, because the values and the due dates come on separate lines and
            // either may come first.
            valoresParcelas = guardado;
            temValores = true;
        } else if (chave == u"transacao_parcela_vencimento") {
            vencimentosParcelas = guardado;
            temVencimentos = true;
        } else if (chave == u"transacao_produto")
            ModalidadePagtoDescrita = valor;
        else if (chave == u"transacao_rede")
            Rede = valor;
        else if (chave == u"transacao_tipo_cartao")
            TipoTransacao = valor.toLower() == u"debito" ? 20 : 10;
        else if (chave == u"transacao_valor")
            ValorTotal = Cmd::TextoParaValor(valor);
        else if (chave == u"transacao_valor_ajuste")
            Desconto = Cmd::TextoParaValor(valor);
        else if (chave == u"transacao_valor_saque")
            Saque = Cmd::TextoParaValor(valor);
        else if (chave == u"transacao_vencimento")
            DataVencimento = Cmd::TextoParaDataHora(valor).date();
        else if (chave == u"027-000")
            Finalizacao = guardado;
        else if (chave == u"899-001")
            SetCNFEnviadoInterno(guardado.toUpper() == u"S");
        else if (chave == u"899-002")
            SetIndiceFPG_ECFInterno(guardado);
        else if (chave == u"899-003")
            SetOrdemPagamentoInterno(guardado.toInt());
        else if (chave == u"899-100")
            Header = guardado;
        else if (chave == u"899-101")
            ID = guardado.toInt();
        else if (chave == u"899-102")
            DocumentoVinculado = guardado;
        else if (chave == u"899-103") {
            // The amount is read by the same class that holds the values of numbered lines. Unlike
            // transacao_valor, which sets the total, this line adds to what was read before it.
            TVOZaInformacao info;
            info.SetAsString(guardado);
            ValorTotal = ValorTotal + info.AsFloat();
        }
    }
    // The second copy counts only when the first is empty; without a receipt the result is 0.
    QtdLinhasComprovante = int(!ImagemComprovante1aVia().isEmpty() ? ImagemComprovante1aVia().size()
                                                                     : ImagemComprovante2aVia().size());
    // The flags tell a list that is empty from one that never came. If either is missing, Parcelas
    // is left as it was; QtdParcelas plays no part here.
    if (temValores && temVencimentos) {
        Parcelas()->Clear();
        // The lists in the frame's list form: "a";"b";"c".
        TVOZaTEFDVeSPagueCmd lista;
        // GravaInformacao took the outer quotes off, so they are put back to make a parameter that
        // GetParamStrings can split: a";"b becomes v="a";"b".
        lista.Params << QStringLiteral("v=\"") + valoresParcelas + QLatin1Char('"')
                     << QStringLiteral("d=\"") + vencimentosParcelas + QLatin1Char('"');
        const QStringList valores = lista.GetParamStrings(QStringLiteral("v"));
        const QStringList datas = lista.GetParamStrings(QStringLiteral("d"));
        // Value i belongs to date i, so lists of unequal length cannot be paired and the list just
        // cleared stays empty.
        if (valores.size() == datas.size()) {
            for (int i = 1; i < valores.size(); ++i) {
                auto parcela = std::make_unique<TVOZaTEFDRespParcela>();
                parcela->Vencimento = Cmd::TextoParaDataHora(datas[i]).date();
                parcela->Valor = Cmd::TextoParaValor(valores[i]);
                Parcelas()->Add(std::move(parcela));
            }
        }
    }
}
