#include "UtilitariosJanelas.h"

#include <RotinasBanco.h>

#include <Mensagens.h>
#include <Sql.h>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// Each "%d" of the SQL (quoted or not) becomes the one parameter; "%%" is a percent sign.
QString sqlComParametroCodigo(const QString& sql)
{
    static const QString marca = QStringLiteral(":codigo_busca");
    QString r;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql.at(i) == QLatin1Char('%') && i + 1 < sql.size()) {
            if (sql.at(i + 1) == QLatin1Char('d')) {
                // '%d': the quotes go too; the value is bound as text the server converts.
                if (r.endsWith(QLatin1Char('\'')) && i + 2 < sql.size() && sql.at(i + 2) == QLatin1Char('\'')) {
                    r.chop(1);
                    r += marca;
                    i += 2;
                } else {
                    r += marca;
                    ++i;
                }
                continue;
            }
            if (sql.at(i + 1) == QLatin1Char('%')) {
                r += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        r += sql.at(i);
    }
    return r;
}

}  // namespace

void BuscarDescricaoCodigo(int& codigo, QLineEdit* edit, QLabel* rotulo, const QString& sql,
                           const QString& descricao, bool avisar)
{
    const QString texto = edit->text().trimmed();
    if (texto.isEmpty()) {
        rotulo->clear();
        codigo = 0;
        return;
    }
    bool ok = false;
    codigo = texto.toInt(&ok, 10);
    if (!ok)
        codigo = 0;
    QString valor;
    // Bound as text: the server converts it to whatever the column compared with is. A text without
    // "%d" takes no code, as a format without a placeholder takes none of its arguments.
    const QString comParametro = sqlComParametroCodigo(sql);
    const QVariantList valores = plat::SepararParametros(comParametro).nomes.isEmpty()
        ? QVariantList()
        : QVariantList{QString::number(codigo)};
    if (RetornaValorSQLTexto(valor, comParametro, descricao, avisar, valores)) {
        rotulo->setText(valor);
    } else {
        edit->clear();
        rotulo->clear();
        codigo = 0;
    }
}

QWidget* JanelaPrincipal()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && !w->parentWidget())
            return w;
    return nullptr;
}

namespace utilitarios_detalhe {

void TrazerParaFrente(QWidget* janela)
{
    if (janela->isMinimized())
        janela->showNormal();
    else
        janela->show();
    janela->raise();
    janela->activateWindow();
}

void PrepararJanela(QWidget* janela, const QString& nome)
{
    janela->setObjectName(nome);
    // A form made with an owner would otherwise be drawn inside it.
    if (!janela->isWindow())
        janela->setWindowFlags(janela->windowFlags() | Qt::Window);
    janela->show();
}

void RecusarAbertura(const std::exception& e)
{
    QString classe = QString::fromLatin1(typeid(e).name());
    int estado = 0;
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado),
                                                std::free);
    if (estado == 0 && nome)
        classe = QString::fromLatin1(nome.get());
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("ERROR: ") + classe + QStringLiteral(" - ") + QString::fromUtf8(e.what()),
                          plat::Icone::Erro);
    plat::Abort();
}

}  // namespace utilitarios_detalhe
