#pragma once
// CObject: the root class of the framework's collections and of module
// classes derived from them. It carries nothing but a virtual destructor.

class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};
