#include "resbufchain.h"

#include "ads/rbutil.h"

CResbufChain::~CResbufChain() { Reset(); }

void CResbufChain::Reset(resbuf* head) {
  if (m_pHead != nullptr && m_pHead != head) acutRelRb(m_pHead);
  m_pHead = head;
}

resbuf* CResbufChain::Release() {
  resbuf* head = m_pHead;
  m_pHead = nullptr;
  return head;
}

resbuf* CResbufChain::Append(resbuf* node) {
  if (node == nullptr) return nullptr;
  if (m_pHead == nullptr) {
    m_pHead = node;
    return node;
  }
  resbuf* last = m_pHead;
  while (last->rbnext != nullptr) last = last->rbnext;
  last->rbnext = node;
  return last;
}

int CResbufChain::GetCount() const {
  int n = 0;
  for (const resbuf* rb = m_pHead; rb != nullptr; rb = rb->rbnext) ++n;
  return n;
}

resbuf* CResbufChain::GetAt(int index) const {
  if (index < 0) return nullptr;
  resbuf* rb = m_pHead;
  for (int i = 0; rb != nullptr && i < index; ++i) rb = rb->rbnext;
  return rb;
}

bool CResbufChain::RemoveAt(int index) {
  resbuf* node = GetAt(index);
  if (node == nullptr) return false;
  if (index == 0) {
    m_pHead = node->rbnext;
  } else {
    GetAt(index - 1)->rbnext = node->rbnext;
  }
  node->rbnext = nullptr;
  acutRelRb(node);
  return true;
}
