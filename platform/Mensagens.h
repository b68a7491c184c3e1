#pragma once
// Message boxes and Yes/No questions. Every box of the program goes through here, so a test can
// install a responder that reads the exact caption, icon and text and answers the questions.
#include <QString>

namespace plat {

enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };
enum class Resposta { Ok, Sim, Nao, Cancelar };

struct Mensagem {
    QString legenda;           // caption
    QString texto;             // text, with CR LF line breaks as the program writes them
    Icone icone = Icone::Nenhum;
    bool pergunta = false;     // a Yes/No question rather than an OK box
    Resposta padrao = Resposta::Ok;  // default button
    bool cancelar = false;     // a question with a Cancel button beside Yes and No
};

// Answers the boxes instead of showing them (tests, headless runs).
class IRespondedorMensagens {
public:
    virtual ~IRespondedorMensagens() = default;
    virtual Resposta responder(const Mensagem& m) = 0;
};

// Installs a responder; nullptr restores the real boxes. Returns the previous one.
IRespondedorMensagens* definirRespondedor(IRespondedorMensagens* r);
// The real boxes, installed by the application object of a program with a screen. Without one a box
// is written to the error output and a question answered with its default button.
void definirApresentador(IRespondedorMensagens* a);

// An OK box.
void MostrarMensagem(const QString& legenda, const QString& texto, Icone icone = Icone::Nenhum);
// A Yes/No question; true on Yes. With padraoNao the No button is the default.
bool PerguntarSimNao(const QString& legenda, const QString& texto, Icone icone = Icone::Pergunta,
                     bool padraoNao = false);
// A Yes/No/Cancel question; Sim, Nao or Cancelar. Yes is the default button.
Resposta PerguntarSimNaoCancelar(const QString& legenda, const QString& texto, Icone icone = Icone::Pergunta);

}  // namespace plat
