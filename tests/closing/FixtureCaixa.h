/*
 * Gives each test a setting in which the register screens run without a user or a real report
 * engine. SetUp fills the database and Projeto, creates the main window, then installs its own
 * report factory and answers two modal dialogs. What the screens ask for ends up in `relatorios`,
 * `prompts` and `previas`, where the test reads it. TearDown restores the factory and destroys the
 * window before the base fixture is taken down.
 */
#pragma once
// The cash-register tests' start: company 1 with its payment forms, three users with the cash rights,
// the main window on the test database, a clock standing at 14/12/2026 09:30, the supervisor prompt
// answered with a login and password, and the status screen's engine replaced by a recorder.
#include "CaixaRelatorios.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "Utilitarios.h"
#include "frmConfirmacaoSenha.h"

#include <PastaPrograma.h>
#include <RelatorioPreview.h>
#include <Relogio.h>

#include <QFile>
#include <QLineEdit>

class CaixaTeste : public TesteApp {
protected:
    struct Relatorios {
        QList<caixa::TTotalFormaPagamento> totais;
        QStringList chamadas;  // "totais 1", "pdf 1 <arquivo>", "detalhado 1 <data>"
    };

    // The factory makes a new engine object at each call, so the object keeps nothing itself: the
    // calls and the prepared totals sit in the fixture's Relatorios, held by reference.
    class RelatoriosFalsos : public caixa::ICaixaRelatorios {
    public:
        explicit RelatoriosFalsos(Relatorios& r) : m_r(r) {}
        QList<caixa::TTotalFormaPagamento> TotaisFormaPagamento(int id_caixa, int) override
        {
            // The same `totais` come back whatever the register, so a test fills them beforehand.
            m_r.chamadas << QStringLiteral("totais %1").arg(id_caixa);
            return m_r.totais;
        }
        void ExportarResumoPdf(int id_caixa, int, const QString& arquivo) override
        {
            m_r.chamadas << QStringLiteral("pdf %1 %2").arg(id_caixa).arg(QFileInfo(arquivo).fileName());
            // A file is really written, so code that looks for the exported PDF finds one, though
            // it holds only a header and a word of text.
            QFile f(arquivo);
            if (f.open(QIODevice::WriteOnly))
                f.write("%PDF-1.4 resumo\n");
        }
        void ImprimirDetalhado(const QDateTime& data, int id_caixa, int) override
        {
            // Records the word "data" or "sem data", not the date itself: a valid date for
            // register 1 gives "detalhado 1 data".
            m_r.chamadas << QStringLiteral("detalhado %1 %2").arg(id_caixa).arg(data.isValid() ? QStringLiteral("data")
                                                                                                : QStringLiteral("sem data"));
        }

    private:
        Relatorios& m_r;
    };

    void SetUp() override
    {
        TesteApp::SetUp();
        plat::DefinirRelogio(&relogio);
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        inserirUsuario(3, QStringLiteral("NOITE"), QStringLiteral("N3"));
        // The update has no where clause, so it must follow the three user inserts to reach them
        // all. Forms 1 and 21 share sfi_codigo 1, and 4 and 14 share 3, so totals by form and by
        // that code differ; form 22 alone has sit_001 3.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_caixa = true, b_acesso_abertura_caixa = true, b_acesso_mov_caixa = true;"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, sit_001) values "
            "(1, 1, 'DINHEIRO', 1, 4), (1, 2, 'CHEQUE', 2, 4), (1, 4, 'MASTER CREDITO', 3, 4), "
            "(1, 7, 'VISA DEBITO', 4, 4), (1, 14, 'CARTAO LOJA', 3, 4), (1, 20, 'PIX', 11, 4), "
            "(1, 21, 'DINHEIRO 2', 1, 4), (1, 22, 'DINHEIRO VELHO', 1, 3)"));
        Projeto.iEmp = 1;
        Projeto.sEmp = QStringLiteral("BAR");
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        Projeto.sLoginUsuario = QStringLiteral("CAIXA");
        GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_LASER"), cfg());
        menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
        // The lambda captures the fixture, so the earlier factory is kept for TearDown to put
        // back.
        m_anterior = caixa::DefinirFabricaRelatoriosCaixa(
            [this](QWidget*) { return std::make_unique<RelatoriosFalsos>(relatorios); });
        autorizar(QStringLiteral("CAIXA/C1"));
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [this](QDialog* d) {
            previas << static_cast<TfrmPreviewRelatorio*>(d)->relatorio();
            return int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        caixa::DefinirFabricaRelatoriosCaixa(m_anterior);
        // Without this the window would live until the fixture's destructor, after the base
        // TearDown and after `relatorios` is gone.
        menu.reset();
        // `relogio` is a member, so the pointer handed out in SetUp must not outlast the fixture.
        plat::DefinirRelogio(nullptr);
        TesteApp::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // The supervisor prompt answered with "login/password" (cancelled when empty); every prompt is
    // counted with the right it asked for.
    void autorizar(const QString& tentativa)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, tentativa](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            // Noted before the answer, so cancelled prompts count too. An empty `tentativa` also
            // cancels the prompt for the user's own password, because it is tested before the
            // login is chosen.
            prompts << c->campo_permissao;
            if (tentativa.isEmpty())
                return int(QDialog::Rejected);
            // The password prompt of the logged-in user is his own.
            const QString t = c->campo_permissao == QLatin1String("true") ? QStringLiteral("CAIXA/C1") : tentativa;
            // Split at the first slash: "GERENTE/G2" gives login GERENTE and password G2, and a
            // further slash would stay in the password.
            c->edUsuario->setText(t.section(QLatin1Char('/'), 0, 0));
            c->edSenha->setText(t.section(QLatin1Char('/'), 1));
            c->btConfirmaClick();
            return c->result();
        });
    }

    // An open register of company 1.
    void abrirCaixa(int id, int usuario, const QString& terminal, const char* inicial = "100.00")
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral(
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario, valor_inicial, data_abertura, "
            "hora_abertura) values (1, :id, 4, :terminal, :usuario, :inicial, '2026-12-14 08:00', '08:00');"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("terminal"), terminal);
        q.parametro(QStringLiteral("usuario"), usuario);
        q.parametro(QStringLiteral("inicial"), QString::fromLatin1(inicial));
        q.executar();
        // The opening amount is also stored as item 1 of type 'E', so after abrirCaixa(1, ...) the
        // first item() gets number 2.
        q.definirSQL(QStringLiteral("insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor) "
                                    "values (1, :id, 1, 'E', :inicial)"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("inicial"), QString::fromLatin1(inicial));
        q.executar();
    }

    // A sale of company 1 created by user 1 (usu_001_1).
    void venda(int id, const char* tipo, int sit, const char* total)
    {
        // The texts go into the SQL unescaped and `total` goes in unquoted, so it must be a plain
        // number such as "12.50".
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, sit_001, ven_009, usu_001_1) "
                                       "values (1, %1, '%2', %3, %4, 1)")
                            .arg(id)
                            .arg(QString::fromLatin1(tipo))
                            .arg(sit)
                            .arg(QString::fromLatin1(total)));
    }

    // A cash item of register 1 (next number).
    void item(const char* tipo, const char* classificacao, int forma, const char* valor, int id_venda = 0)
    {
        // The number is the highest item of register 1 plus one, or 1 when it has none. An
        // `id_venda` of 0 or less is stored as null.
        banco->executar(QStringLiteral(
                            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, "
                            "id_formapgto, valor, id_venda) values (1, 1, (select coalesce(max(item), 0) + 1 from caixaitem "
                            "where id_empresa = 1 and id_caixa = 1), '%1', '%2', %3, %4, %5)")
                            .arg(QString::fromLatin1(tipo), QString::fromLatin1(classificacao))
                            .arg(forma)
                            .arg(QString::fromLatin1(valor))
                            .arg(id_venda > 0 ? QString::number(id_venda) : QStringLiteral("null")));
    }

    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    std::unique_ptr<TfrmMenu> menu;
    Relatorios relatorios;
    QStringList prompts;
    QList<plat::TRelatorio> previas;

private:
    caixa::FabricaRelatoriosCaixa m_anterior;
};
