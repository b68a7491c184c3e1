/*
 * Fills a report with the parts of a receipt: title lines, item records with their add-ons, and
 * the instalment summary. PrepararGruposItens declares the field "grupo" and the list "opcionais",
 * and AdicionarItensCupom fills both by name in its records, so the two functions must keep the
 * same names. The functions keep no state of their own: they append to the report they are given,
 * and those that loop move the cursor of the data set passed in.
 */
#include "BandasCupom.h"

#include "CupomNaoFiscal.h"
#include "ServicosCupom.h"

#include <Relatorio.h>
#include <Sql.h>

using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;

namespace fechamento {

namespace {

QString dinheiro(const QVariant& v)
{
    return plat::VariantDecimal(v).paraTextoBrasil(2);
}

QString texto(const QVariant& v)
{
    return plat::VariantTexto(v);
}

TBanda linha(const QString& t)
{
    return TBanda{TCelula(t, 0, TAlinhamento::Esquerda)};
}

}  // namespace

void AdicionarEmpresaCupom(plat::TRelatorio& r)
{
    // The four lines are appended even when there is no service, from a default TEmpresaCupom.
    // trimmed() drops the joining space when the name or the number is empty.
    const TEmpresaCupom e = ServicosCupom() ? ServicosCupom()->EmpresaCupom() : TEmpresaCupom();
    r.titulo << linha((e.fantasia + QLatin1Char(' ') + e.numero).trimmed()) << linha(e.endereco) << linha(e.bairro)
             << linha(QStringLiteral("Fone.: ") + e.telefone);
}

void AdicionarClienteCupom(plat::TRelatorio& r, TConjuntoDados& cliente)
{
    // Without this return, a sale with no customer would still print the six labels.
    if (!cliente.temLinhas())
        return;
    r.titulo << linha(QStringLiteral("Cliente: ") + texto(cliente.valor(QStringLiteral("nome"))))
             << linha(QStringLiteral("Endereço: ") + texto(cliente.valor(QStringLiteral("endereco"))))
             << linha(QStringLiteral("Bairro: ") + texto(cliente.valor(QStringLiteral("bairro"))))
             << linha(QStringLiteral("Cidade: ") + texto(cliente.valor(QStringLiteral("cidade_desc"))))
             << linha(QStringLiteral("Telefone: ") + texto(cliente.valor(QStringLiteral("telefone1"))))
             << linha(QStringLiteral("CPF: ") + texto(cliente.valor(QStringLiteral("cpf"))));
}

void PrepararGruposItens(plat::TRelatorio& r, const QString& faixaFracionado)
{
    // Whole items form group 0, each split item a group of its own between dashed lines.
    auto fracionado = [](const plat::TContextoRelatorio& c) { return c.valor(QStringLiteral("grupo")).toInt() > 0; };
    plat::TGrupoRelatorio grupo;
    grupo.campo = QStringLiteral("grupo");
    // One size smaller, so that the dashed heading fits the roll's width on one line.
    grupo.cabecalho << TBanda{TCelula(faixaFracionado, 0, TAlinhamento::Centro)}.comFonte(7).quando(fracionado);
    // The heading and this closing line carry the same condition, so group 0 prints with neither.
    grupo.rodape << TBanda::Linha().quando(fracionado);
    r.grupos << grupo;
    plat::TSubDetalheRelatorio opcionais;
    opcionais.lista = QStringLiteral("opcionais");
    opcionais.detalhe << TBanda{TCelula(QStringLiteral("    ") + plat::Campo(QStringLiteral("descricao")))};
    r.subdetalhes << opcionais;
}

void AdicionarItensCupom(plat::TRelatorio& r, TConjuntoDados& itens, TConjuntoDados& adicionais, bool partes)
{
    for (itens.primeiro(); !itens.fim(); itens.proximo()) {
        // With partes false every record gets grupo 0 and a quantity with three decimals, so 2
        // prints as 2,000. With it true, item_fracionado picks the group and qtd_fracao prints as
        // text. The reference is kept so that the add-ons below go to this very record.
        plat::TRegistroRelatorio& reg = r.adicionar(
            {{QStringLiteral("grupo"), partes ? plat::VariantInteiro(itens.valor(QStringLiteral("item_fracionado"))) : 0},
             {QStringLiteral("descricao"), texto(itens.valor(QStringLiteral("descricao_item")))},
             {QStringLiteral("valor"), dinheiro(itens.valor(QStringLiteral("vlrvenda")))},
             {QStringLiteral("qtde"), partes ? texto(itens.valor(QStringLiteral("qtd_fracao")))
                                             : plat::VariantDecimal(itens.valor(QStringLiteral("qtdevenda"))).paraTextoBrasil(3)},
             {QStringLiteral("total"), dinheiro(itens.valor(QStringLiteral("valor_total")))}});
        QList<QVariantMap> linhas;
        // The add-ons are read again from the first row for each item, and nothing here filters
        // them: the rows of adicionais must be those of the item that itens currently stands on.
        for (adicionais.primeiro(); !adicionais.fim(); adicionais.proximo())
            linhas.append({{QStringLiteral("descricao"), texto(adicionais.valor(QStringLiteral("descricao")))}});
        if (!linhas.isEmpty())
            reg.detalhes.insert(QStringLiteral("opcionais"), linhas);
    }
}

void AdicionarReceberCupom(plat::TRelatorio& r, TConjuntoDados& receber)
{
    if (!receber.temLinhas())
        return;
    // The heading and the rows below share the widths 22 and 18, which keeps the columns aligned;
    // change them together.
    r.resumo << TBanda{TCelula(QStringLiteral("Documento")), TCelula(QStringLiteral("Vencimento"), 22),
                       TCelula(QStringLiteral("Valor"), 18, TAlinhamento::Direita)}
                    .comNegrito()
                    .comLinhaAcima();
    for (receber.primeiro(); !receber.fim(); receber.proximo())
        r.resumo << TBanda{TCelula(texto(receber.valor(QStringLiteral("documento")))),
                           TCelula(plat::TextoRelatorio(receber.valor(QStringLiteral("data_vencimento"))), 22),
                           TCelula(dinheiro(receber.valor(QStringLiteral("valor"))), 18, TAlinhamento::Direita)};
    // The empty band leaves blank room for signing above the line that the next band draws.
    TBanda espaco{TCelula(QString())};
    espaco.alturaMinima = 12;
    r.resumo << espaco << TBanda{TCelula(QStringLiteral("Assinatura do Cliente"), 0, TAlinhamento::Centro)}.comLinhaAcima();
}

}  // namespace fechamento
