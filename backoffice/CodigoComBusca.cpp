/*
 * Ties a code edit to a database lookup and a record picker. Typing, the picker and Definir all
 * end in Sair, which validates the text, fills the label and sets codigo, so the rule lives in one
 * place. The functions at the end configure the class for suppliers, accounts and bank accounts
 * through their SQL and captions.
 */
#include "CodigoComBusca.h"

#include "Projeto.h"
#include "frmBuscaRegistro.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TCodigoComBusca::TCodigoComBusca(QLineEdit* e, QLabel* r, QPushButton* botao, const QString& oque, const QString& sql_nome,
                                 const QString& sql_busca, const QStringList& legendas, const QString& filtro, int largura,
                                 int altura)
    : QObject(e), edit(e), rotulo(r), m_oque(oque), m_sqlNome(sql_nome), m_sqlBusca(sql_busca), m_legendas(legendas),
      m_filtro(filtro), m_largura(largura), m_altura(altura)
{
    // Ten digits are enough for the largest int, 2147483647.
    edit->setMaxLength(10);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { Sair(); }); });
    // The button is optional; F2 reaches the same picker through the event filter.
    if (botao)
        connect(botao, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Buscar(); }); });
}

void TCodigoComBusca::Limpar()
{
    edit->clear();
    if (rotulo)
        rotulo->clear();
    codigo = 0;
}

bool TCodigoComBusca::Sair()
{
    const QString texto = edit->text().trimmed();
    // Kept to compare at the end, because Limpar and the lookup both overwrite codigo.
    const int anterior = codigo;
    if (texto.isEmpty()) {
        if (rotulo)
            rotulo->clear();
        codigo = 0;
    } else {
        bool ok = false;
        const int id = texto.toInt(&ok);
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(m_sqlNome);
        // Text that is no int, letters or 9999999999 for example, is looked up as id 0.
        q.parametro(QStringLiteral("id"), ok ? id : 0);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (q.vazia()) {
            plat::MostrarMensagem(QStringLiteral("Atenção"), m_oque + QStringLiteral(" não encontrada(o)!"), plat::Icone::Aviso);
            Limpar();
        } else {
            if (rotulo)
                rotulo->setText(plat::VariantTexto(q.valor(0)));
            codigo = id;
        }
    }
    // Emitted only for a real change, and after the label and codigo are updated, so a listener
    // reads the new state. Leaving the edit again with the same code repeats the query but sends
    // no signal. Limpar called on its own sends none either.
    if (codigo != anterior)
        emit mudou();
    return codigo > 0;
}

bool TCodigoComBusca::Definir(int id)
{
    // Zero or a negative id empties the edit, and Sair then treats it as no code.
    edit->setText(id > 0 ? QString::number(id) : QString());
    return Sair();
}

void TCodigoComBusca::Buscar()
{
    // Every column with a caption is shown, so five captions give columns 0 to 4; the captions
    // must follow the order of the columns in m_sqlBusca.
    QList<int> visiveis;
    for (int i = 0; i < m_legendas.size(); ++i)
        visiveis << i;
    auto f = TfrmBuscaRegistro::CreateForm(edit->window(), m_sqlBusca, visiveis, m_legendas, 0, 1, m_filtro, m_largura,
                                           m_altura, false, QString(), false);
    plat::ExecModal(f.get());
    if (f->Tag == 1) {
        edit->setText(plat::VariantTexto(f->valor_retorno));
        // setText does not emit editingFinished, so the rule has to be run by hand to load the
        // name of the chosen code.
        Sair();
    }
}

bool TCodigoComBusca::eventFilter(QObject* o, QEvent* e)
{
    // Returning true keeps F2 from the edit; all other events go on to the base class.
    if (o == edit && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        plat::ExecutarComando([this] { Buscar(); });
        return true;
    }
    return QObject::eventFilter(o, e);
}

TCodigoComBusca* BuscaFornecedor(QLineEdit* edit, QLabel* rotulo, QPushButton* botao, bool todos)
{
    return new TCodigoComBusca(
        edit, rotulo, botao, QStringLiteral("Fornecedor"),
        QStringLiteral("select nome_fantasia from fornecedor where id_fornecedor = :id and id_empresa = :emp"),
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cast(case when tipo_pessoa='J' then 'Jurídica' "
                       "else 'Física' end as varchar(10)) as tipo_p, cast(fn_situacoes(id_situacao) as varchar(100)) as situacao "
                       "from fornecedor"),
        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"), QStringLiteral("Tipo"),
         QStringLiteral("Status")},
        todos ? QStringLiteral(" id_empresa=:id_empresa") : QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"));
}

TCodigoComBusca* BuscaConta(QLineEdit* edit, QLabel* rotulo, QPushButton* botao)
{
    // The name query repeats the picker's conditions (payable and situation 4), so a typed code is
    // accepted only if the picker would offer it.
    return new TCodigoComBusca(
        edit, rotulo, botao, QStringLiteral("Conta"),
        QStringLiteral("select descricao from conta where b_pagar and id_situacao=4 and id_conta = :id and id_empresa = :emp"),
        QStringLiteral("select id_conta, descricao, cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from conta"),
        {QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("Status")},
        QStringLiteral(" id_situacao=4 and b_pagar and id_empresa=:id_empresa"));
}

TCodigoComBusca* BuscaContaCorrente(QLineEdit* edit, QLabel* rotulo, QPushButton* botao)
{
    auto* b = new TCodigoComBusca(
        edit, rotulo, botao, QStringLiteral("Conta corrente"),
        QStringLiteral(" select cast(concat('AG: ', agencia,  ' | CC: ',conta, ' | ', banco) as varchar(100))  from contacorrente "
                       "where id_situacao=4 and id_contacorrente = :id and id_empresa = :emp"),
        QStringLiteral("select id_contacorrente, agencia, conta, banco, cast(fn_situacoes(id_situacao) as varchar(100)) as situacao "
                       "from contacorrente"),
        {QStringLiteral("Código"), QStringLiteral("Agência"), QStringLiteral("Conta"), QStringLiteral("Banco"),
         QStringLiteral("Status")},
        QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"));
    // Has to come after the constructor, which sets the limit to 10.
    edit->setMaxLength(11);
    return b;
}
