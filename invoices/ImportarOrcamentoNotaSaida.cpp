/*
 * Copies a budget's header and lines into a new note with zero taxes and totals, has the item and
 * header editors compute them, then spreads what still differs from the budget over the lines and
 * computes again. All of it runs in one open transaction, so the editors find the new rows only by
 * working on the same connection. Meanwhile a message catcher stands in for the program's
 * responder, and what it gathers goes back in the result. TRecusa is the way to give up from any
 * depth.
 */
#include "ImportarOrcamentoNotaSaida.h"

#include "frmDetalheNotaSaida.h"
#include "frmDetalheNotaSaidaItem.h"

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <RegrasNotaSaida.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QList>

namespace {

// The boxes of the hidden editors kept for after the transaction; a question counts as a refusal.
class TCapturaMensagens : public plat::IRespondedorMensagens {
public:
    // Answers at once, so no box waits for a user while the budget and company rows are locked.
    // The text is kept before the answer is chosen, so a refused question can still be read
    // afterwards.
    plat::Resposta responder(const plat::Mensagem& m) override
    {
        avisos.append({m.texto, int(m.icone)});
        // Stays set until the import ends: one question, from either editor and in either pass, is
        // enough to give up before the commit.
        if (m.pergunta)
            perguntou = true;
        return m.pergunta ? plat::Resposta::Nao : plat::Resposta::Ok;
    }
    QList<TResultadoImportacao::TAviso> avisos;
    bool perguntou = false;
};

// Carries no text, because a reason worth showing is already among the captured messages. It
// derives from std::exception, so its handler must stand before the general one, which would
// report it as an error.
class TRecusa : public std::exception {};

// Saves each line through its own editor, as a user would by pressing the buttons, so that the
// line's values are computed by the editor's rules and not repeated here. A Tag other than 1 after
// the save counts as a refusal, and the exception also undoes the lines already saved.
void recalcularLinhas(QWidget* dono, int id_nota, const QList<int>& itens)
{
    for (int item : itens) {
        TfrmDetalheNotaSaidaItem f(dono, id_nota, item);
        if (!f.EmEdicao())
            f.btEditarClick();
        f.qrCadastroCalcFields();
        f.btSalvarClick();
        if (f.Tag != 1)
            throw TRecusa();
    }
}

// Belongs after recalcularLinhas each time, since the note's totals rest on the lines as saved.
void totalizar(QWidget* dono, int id_usuario, int id_nota)
{
    TfrmDetalheNotaSaida f(dono, id_usuario, id_nota);
    if (!f.EmEdicao())
        f.btEditarClick();
    f.AtualizaTotalNota();
    if (!f.SalvarCabecalho())
        throw TRecusa();
}

}  // namespace

// Call it once the import has returned: while the catcher is installed, these boxes would be
// captured again and not shown.
void TResultadoImportacao::Mostrar() const
{
    for (const TAviso& a : avisos)
        plat::MostrarMensagem(QStringLiteral("Atenção"), a.texto, static_cast<plat::Icone>(a.icone));
}

TResultadoImportacao ImportarOrcamentoNotaSaida(QWidget* dono, int id_orcamento, int id_usuario)
{
    TResultadoImportacao r;
    TCapturaMensagens captura;
    // The catcher is a local object, so the former responder must be back before the return, or
    // the program would keep a pointer to a destroyed one. The handlers below fall through to that
    // line instead of returning.
    plat::IRespondedorMensagens* anterior = plat::definirRespondedor(&captura);
    const int empresa = Projeto.iEmp;
    int id_nota = 0;
    try {
        // Declared inside the try: an exception destroys it unconfirmed, and the work is undone
        // before a handler runs.
        plat::Transacao t;
        plat::Consulta o;
        o.definirSQL(QStringLiteral("select id_cliente, valor_total from orcamento where id_orcamento = :orcamento and "
                                    "id_empresa = :empresa for update"));
        o.parametro(QStringLiteral("orcamento"), id_orcamento);
        o.parametro(QStringLiteral("empresa"), empresa);
        o.abrir();
        plat::Consulta l;
        // The order by oi.item decides the numbering of the note's lines further down.
        l.definirSQL(QStringLiteral(
            "select oi.id_material, oi.quantidade, oi.valor_unitario, oi.valor_desconto, oi.valor_acrescimo, oi.item, "
            "m.ncm, u.uni_003 as unidade, m.cst_consumidor, m.cfop_consumidor, m.cso_codigo, m.cest, "
            "coalesce(m.pis, 0) as pis, coalesce(m.cofins, 0) as cofins, m.pis_codigo_saida, m.cof_codigo_saida "
            "from orcamento_item oi join materiais m on m.mat_001 = oi.id_material and m.emp_001 = oi.id_empresa "
            "join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
            "where oi.id_orcamento = :orcamento and oi.id_empresa = :empresa order by oi.item"));
        l.parametro(QStringLiteral("orcamento"), id_orcamento);
        l.parametro(QStringLiteral("empresa"), empresa);
        l.abrir();
        if (o.vazia() || l.vazia())
            throw TRecusa();
        // Checked under the budget's lock: a note made meanwhile by another terminal is found.
        plat::Consulta j;
        j.definirSQL(QStringLiteral("select numero from nota_saida where id_orcamento = :orcamento and id_empresa = "
                                    ":empresa order by id_nota_saida limit 1"));
        j.parametro(QStringLiteral("orcamento"), id_orcamento);
        j.parametro(QStringLiteral("empresa"), empresa);
        j.abrir();
        if (!j.vazia()) {
            // The message is added by hand because TRecusa brings none. With several notes for the
            // budget, the one with the lowest key is named.
            captura.avisos.append({QStringLiteral("Já foi gerada a nota %1 para o orçamento selecionado!")
                                       .arg(j.inteiro(QStringLiteral("numero"))),
                                   int(plat::Icone::Informacao)});
            throw TRecusa();
        }
        plat::Consulta e;
        // The company's row stays locked to the end of the transaction, so imports of different
        // budgets take their numbers one after the other. A counter of 41 proposes 42, and a null
        // one proposes 1.
        e.definirSQL(QStringLiteral("select coalesce(e.numero_nfe, 0) + 1 as numero, %1 as serie from "
                                    "empresas e where e.emp_001 = :empresa for update")
                         .arg(notasaida::ExpressaoSerieProposta(QStringLiteral("e"))));
        e.parametro(QStringLiteral("empresa"), empresa);
        e.abrir();
        const int numero = e.inteiro(QStringLiteral("numero"));
        QString cfopPadrao = LerConfigTexto(QStringLiteral("EDNFECFOPSAIDAPADRAO"),
                                            plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")), QString())
                                 .trimmed();
        // A missing or blank setting gives 5102. The result serves the header and also the lines
        // whose product has no CFOP of its own.
        if (cfopPadrao.isEmpty())
            cfopPadrao = QStringLiteral("5102");

        plat::Consulta h;
        // Opened like a select, not executed, because "returning" hands back the new key that the
        // lines need.
        h.definirSQL(QStringLiteral(
            "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie, data_emissao, cfop, serie, "
            "valor_icms, valor_base_icms, valor_icms_sub, valor_base_icms_sub, valor_frete, valor_seguro, valor_ipi, "
            "valor_despesas, valor_desconto, valor_total, valor_produtos, valor_icms_retido, valor_pis, valor_cofins, "
            "finalidade, tipo_pagamento, transp_peso_liquido, transp_peso_bruto, transp_modalidade, id_orcamento) values "
            "(:empresa, :cliente, :usuario, :numero, 6, localtimestamp, :cfop, :serie, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0, 0, 0, 0, 0, :orcamento) returning id_nota_saida"));
        h.parametro(QStringLiteral("empresa"), empresa);
        h.parametro(QStringLiteral("cliente"), o.inteiro(QStringLiteral("id_cliente")));
        h.parametro(QStringLiteral("usuario"), id_usuario);
        h.parametro(QStringLiteral("numero"), numero);
        h.parametro(QStringLiteral("cfop"), cfopPadrao);
        h.parametro(QStringLiteral("serie"), e.inteiro(QStringLiteral("serie")));
        h.parametro(QStringLiteral("orcamento"), id_orcamento);
        h.abrir();
        id_nota = h.inteiro(QStringLiteral("id_nota_saida"));

        QList<int> itens;
        int item = 0;
        // Lines are renumbered without gaps: budget items 2, 5 and 9 become 1, 2 and 3. The new
        // numbers are collected for the editors.
        for (l.primeiro(); !l.fim(); l.proximo()) {
            plat::Consulta i;
            // The budget's surcharge goes into valor_despesas. Taxes, bases and line totals start
            // at zero and wait for the item editor.
            i.definirSQL(QStringLiteral(
                "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, cfop, quantidade, "
                "valor_unitario, valor_desconto, valor_despesas, ncm, unidade, csosn, pis_aliq, cofins_aliq, cst_pis, "
                "cst_cofins, cest, id_situacao, valor_total, valor_frete, valor_seguro, icms_aliq, icms_aliq_reducao, "
                "valor_base_icms, valor_icms, icms_aliq_sub, valor_base_icms_sub, valor_icms_sub, valor_icms_isento, "
                "valor_icms_nao_trib, tipo_ipi, ipi_aliq, valor_base_ipi, valor_ipi, valor_cofins, valor_pis, "
                "peso_unitario_liquido, peso_unitario_bruto, valor_base_pis_cofins, b_icms_retido) values "
                "(:nota, :empresa, :item, :material, :cst, :cfop, :quantidade, :unitario, :desconto, :despesas, :ncm, "
                ":unidade, :csosn, :pis, :cofins, :cst_pis, :cst_cofins, :cest, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                "0, 0, 0, 0, 0, 0, 0, 0, false)"));
            const QString cfop = l.texto(QStringLiteral("cfop_consumidor")).trimmed();
            i.parametro(QStringLiteral("nota"), id_nota);
            i.parametro(QStringLiteral("empresa"), empresa);
            i.parametro(QStringLiteral("item"), ++item);
            i.parametro(QStringLiteral("material"), l.valor(QStringLiteral("id_material")));
            i.parametro(QStringLiteral("cst"), l.valor(QStringLiteral("cst_consumidor")));
            i.parametro(QStringLiteral("cfop"), cfop.isEmpty() ? cfopPadrao : cfop);
            i.parametro(QStringLiteral("quantidade"), l.valor(QStringLiteral("quantidade")));
            i.parametro(QStringLiteral("unitario"), l.valor(QStringLiteral("valor_unitario")));
            i.parametro(QStringLiteral("desconto"), l.valor(QStringLiteral("valor_desconto")));
            i.parametro(QStringLiteral("despesas"), l.valor(QStringLiteral("valor_acrescimo")));
            i.parametro(QStringLiteral("ncm"), l.valor(QStringLiteral("ncm")));
            i.parametro(QStringLiteral("unidade"), l.valor(QStringLiteral("unidade")));
            i.parametro(QStringLiteral("csosn"), l.valor(QStringLiteral("cso_codigo")));
            i.parametro(QStringLiteral("pis"), l.valor(QStringLiteral("pis")));
            i.parametro(QStringLiteral("cofins"), l.valor(QStringLiteral("cofins")));
            i.parametro(QStringLiteral("cst_pis"), l.valor(QStringLiteral("pis_codigo_saida")));
            i.parametro(QStringLiteral("cst_cofins"), l.valor(QStringLiteral("cof_codigo_saida")));
            i.parametro(QStringLiteral("cest"), l.valor(QStringLiteral("cest")));
            i.executar();
            itens << item;
        }

        // Lines first, then the header: the difference taken below needs a computed note total.
        recalcularLinhas(dono, id_nota, itens);
        totalizar(dono, id_usuario, id_nota);
        plat::Consulta c;
        // Using greatest means the counter is not lowered: note 42 raises 41 to 42, but a counter
        // already at 45 stays.
        c.definirSQL(QStringLiteral("update empresas set numero_nfe = greatest(coalesce(numero_nfe, 0), :numero) where "
                                    "emp_001 = :empresa"));
        c.parametro(QStringLiteral("numero"), numero);
        c.parametro(QStringLiteral("empresa"), empresa);
        c.executar();

        // The difference to the budget as a discount (note above) or expenses (note below) by line.
        plat::Consulta d;
        d.definirSQL(QStringLiteral("select n.valor_total - o.valor_total as diferenca from nota_saida n, orcamento o "
                                    "where n.id_nota_saida = :nota and o.id_orcamento = :orcamento"));
        d.parametro(QStringLiteral("nota"), id_nota);
        d.parametro(QStringLiteral("orcamento"), id_orcamento);
        d.abrir();
        const plat::Decimal D = d.decimal(QStringLiteral("diferenca"));
        if (!D.ehZero()) {
            plat::Consulta a;
            // Each line takes a share in proportion to its gross value. With a note of 210.00
            // against a budget of 200.00, a line of 2 x 63.00 gets 126 / 210 * 10 = 6.00 in
            // valor_desconto and zero in valor_despesas. Below the budget the two columns swap,
            // and abs keeps the amount positive. The case avoids a division by zero when the
            // note's total is zero.
            a.definirSQL(QStringLiteral(
                "update nota_saida_item i set %1 = case when n.valor_total > 0 then round(i.valor_unitario * i.quantidade "
                "/ n.valor_total * abs(n.valor_total - o.valor_total), 2) else 0 end, %2 = 0 from nota_saida n, orcamento o "
                "where n.id_nota_saida = i.id_nota_saida and o.id_orcamento = n.id_orcamento and i.id_nota_saida = :nota")
                             .arg(D > plat::Decimal() ? QStringLiteral("valor_desconto") : QStringLiteral("valor_despesas"),
                                  D > plat::Decimal() ? QStringLiteral("valor_despesas") : QStringLiteral("valor_desconto")));
            a.parametro(QStringLiteral("nota"), id_nota);
            a.executar();
            // The update wrote straight to the table, so the line values and the note's total have
            // to be computed again from the new discount or expenses.
            recalcularLinhas(dono, id_nota, itens);
            totalizar(dono, id_usuario, id_nota);
        }
        // Tested after both passes, because an editor may go on and save after its question was
        // answered No.
        if (captura.perguntou)
            throw TRecusa();
        t.confirmar();
        // Set only after the commit, so a caller that sees an id can rely on the note being there.
        r.id_nota = id_nota;
    } catch (const TRecusa&) {
        r.id_nota = 0;
    } catch (const plat::EAbort&) {
        r.id_nota = 0;
    } catch (const std::exception& e) {
        r.id_nota = 0;
        // Only unexpected errors get a message here; a refusal or an abort ends with whatever was
        // captured before it.
        captura.avisos.append({QStringLiteral("Erro ao importar o orçamento! Detalhes do erro:\r\n") + QString::fromUtf8(e.what()),
                               int(plat::Icone::Aviso)});
    }
    plat::definirRespondedor(anterior);
    // Handed over on success too, since the editors may have given notices without refusing.
    r.avisos = captura.avisos;
    return r;
}
