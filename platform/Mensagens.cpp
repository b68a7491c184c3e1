#include "Mensagens.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

namespace plat {

namespace {
IRespondedorMensagens* g_respondedor = nullptr;

QMessageBox::Icon paraQt(Icone i)
{
    switch (i) {
    case Icone::Informacao: return QMessageBox::Information;
    case Icone::Aviso: return QMessageBox::Warning;
    case Icone::Erro: return QMessageBox::Critical;
    case Icone::Pergunta: return QMessageBox::Question;
    case Icone::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}

Resposta mostrar(const Mensagem& m)
{
    if (g_respondedor)
        return g_respondedor->responder(m);
    QMessageBox box(paraQt(m.icone), m.legenda, QString(m.texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (m.pergunta) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        box.setDefaultButton(m.padrao == Resposta::Nao ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Resposta::Sim : Resposta::Nao;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Resposta::Ok;
}
}  // namespace

IRespondedorMensagens* definirRespondedor(IRespondedorMensagens* r)
{
    auto* anterior = g_respondedor;
    g_respondedor = r;
    return anterior;
}

void MostrarMensagem(const QString& legenda, const QString& texto, Icone icone)
{
    mostrar(Mensagem{legenda, texto, icone, false, Resposta::Ok});
}

bool PerguntarSimNao(const QString& legenda, const QString& texto, Icone icone, bool padraoNao)
{
    return mostrar(Mensagem{legenda, texto, icone, true, padraoNao ? Resposta::Nao : Resposta::Sim}) == Resposta::Sim;
}

}  // namespace plat
