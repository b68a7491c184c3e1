// The main window's two batch jobs of the configuration tab: the scale item files and the IBPT
// table import.
#include "frmMenu.h"

#include "ArquivoBalanca.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Arquivos.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <VOZaIBPTax.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>

// Exports the products of the current company. The path is asked for before the query runs, so
// cancelling costs no database work. A failure to open the query goes on to the caller, while
// errors from building or writing the text are told here.
void TfrmMenu::ExportaArquivoBalanca(const QString& fabricante)
{
    // A lone T counts in either case and with blanks around it, so " t " selects Toledo, while
    // "TOLEDO" falls to the Filizola layout.
    const bool toledo = fabricante.trimmed().toUpper() == QLatin1String("T");
    const QString caminho = plat::EscolherArquivoSalvar(QStringLiteral("Salvar arquivo da balança"),
                                                        QStringLiteral("Txt|*.txt"), QStringLiteral("txt"), false,
                                                        toledo ? QStringLiteral("ITENSMGV.txt")
                                                               : QStringLiteral("CADTXT.txt"));
    if (caminho.isEmpty())
        return;

    plat::Consulta q(&conexao);
    q.definirSQL(SQLProdutosBalanca());
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // Leaving here keeps a file already at the chosen path from being replaced by an empty one.
    if (q.vazia()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Nenhum produto marcado para exportação encontrado!"),
                              plat::Icone::Informacao);
        return;
    }
    try {
        // The text is built in full before GravarArquivoBalanca is entered, so an error in a
        // product's line comes before any writing.
        GravarArquivoBalanca(caminho, toledo ? GerarItensToledoMGV6(q) : GerarItensFilizola(q));
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao gerar o arquivo! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
        return;
    }
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Arquivo gerado com sucesso!"), plat::Icone::Informacao);
}

void TfrmMenu::dxBarLargeButton98Click()
{
    // The two widgets are created on the first import and then kept, so later runs show the same
    // ones again.
    if (!ProgressBar1) {
        lblProgresso = new QLabel(this);
        ProgressBar1 = new QProgressBar(this);
        statusBar()->addWidget(lblProgresso);
        statusBar()->addWidget(ProgressBar1, 1);
    }
    lblProgresso->setText(QStringLiteral("Importando tabela IBPT, aguarde..."));
    lblProgresso->show();
    ProgressBar1->show();
    // Hides both widgets on every way out, cancelling and exceptions included. It acts when the
    // method ends, so the bar is still up when the closing message opens.
    const auto esconder = qScopeGuard([this] {
        ProgressBar1->hide();
        lblProgresso->hide();
    });

    const QString arquivo = plat::EscolherArquivoAbrir(QStringLiteral("Tabela IBPT"), QStringLiteral("CSV|*.csv"));
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return;

    ResultadoImportacaoIBPT r;
    try {
        TVOZaIBPTax tabela(this);
        if (!tabela.AbrirTabela(arquivo))
            return;
        // The bar may still hold the count of an earlier import, so it is set back to zero before
        // the callback starts adding.
        ProgressBar1->setMaximum(tabela.Itens().Count());
        ProgressBar1->setValue(0);
        // Each callback adds one. Events are processed at 200, 400, 600 and so on, because doing
        // it for every item would slow the import.
        r = ImportarTabelaIBPT(conexao, tabela, [this] {
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            // The window shows its progress; the command itself keeps every other one out.
            if (ProgressBar1->value() % 200 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const plat::EArquivoGrandeDemais& e) {
        // Nothing was read: the user is told why, not just that it failed.
        plat::MostrarMensagem(QStringLiteral("Atenção"), e.mensagem(), plat::Icone::Aviso);
        return;
    } catch (const std::exception& e) {
        // The technical detail goes to RegistrarErro and the user gets a short general message.
        plat::RegistrarErro(QStringLiteral("Importação da tabela IBPT"), QString::fromUtf8(e.what()));
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Erro ao importar a tabela!"), plat::Icone::Aviso);
        return;
    }
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("Tabela IBPT atualizada!\r\nItens inseridos: %1\r\nItens atualizados: %2")
                              .arg(r.inseridos)
                              .arg(r.atualizados),
                          plat::Icone::Informacao);
}
