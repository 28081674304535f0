// How a component asks its owner a question ("may the cell hold this text?",
// "is this edit accepted?"): it raises a signal that carries a UiReply, the
// handler answers no by calling Refuse(), and the component reads the answer
// once the signal has returned. Unanswered means yes; a handler that fails
// (throws) answers no, so that nothing the owner did not take is kept.
#pragma once

class UiReply {
  public:
    void Refuse() { refused_ = true; }
    bool Refused() const { return refused_; }

  private:
    bool refused_ = false;
};
