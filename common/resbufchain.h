#pragma once
// CResbufChain: the owner of one result-buffer chain (nodes linked by
// rbnext), with its count, index access, append and removal. The holder
// frees the whole chain (acutRelRb) when it is destroyed or reset; indexes
// are 0-based node positions along rbnext. A negative index, like one at or
// past the count, names no node.

#include "ads/adscodes.h"

class CResbufChain {
 public:
  CResbufChain() = default;
  // Takes ownership of the chain starting at head (null: empty).
  explicit CResbufChain(resbuf* head) : m_pHead(head) {}
  ~CResbufChain();
  CResbufChain(const CResbufChain&) = delete;
  CResbufChain& operator=(const CResbufChain&) = delete;

  // The head; the chain stays the holder's.
  resbuf* Get() const { return m_pHead; }
  // Frees the chain held and takes head instead.
  void Reset(resbuf* head = nullptr);
  // Hands the chain to the caller and leaves the holder empty.
  resbuf* Release();
  // Links node (a chain, perhaps) after the last node, or makes it the head
  // of an empty holder. Answers the node it was linked after, or node when it
  // became the head; null when node is null.
  resbuf* Append(resbuf* node);
  int GetCount() const;
  // The node at index; null outside 0 .. count - 1.
  resbuf* GetAt(int index) const;
  // Unlinks the node at index and frees it alone; false outside the chain.
  bool RemoveAt(int index);

 private:
  resbuf* m_pHead = nullptr;
};
