;;; Lists what is in the drawing, entity by entity, counts the entities by
;;; layer, and redraws model space with Wirekit's qev_redraw.
;;;   dorvane examples/dieplate.dxf -f examples/demo.lsp

(defun demo-pt (p)
  (strcat (rtos (car p) 2 2) "," (rtos (cadr p) 2 2)))

(defun demo-deg (a)
  (rtos (/ (* 45.0 a) (atan 1.0)) 2 1))

;; How many vertices of a polyline list start an arc (a bulge not 0).
(defun demo-arcs (d / n)
  (setq n 0)
  (foreach item d
    (if (and (= (car item) 42) (/= (cdr item) 0.0)) (setq n (1+ n))))
  n)

(defun demo-describe (d / type)
  (setq type (cdr (assoc 0 d)))
  (cond
    ((= type "LINE")
     (strcat "from " (demo-pt (cdr (assoc 10 d))) " to " (demo-pt (cdr (assoc 11 d)))))
    ((= type "CIRCLE")
     (strcat "centre " (demo-pt (cdr (assoc 10 d))) ", diameter " (rtos (* 2 (cdr (assoc 40 d))) 2 2)))
    ((= type "ARC")
     (strcat "centre " (demo-pt (cdr (assoc 10 d))) ", radius " (rtos (cdr (assoc 40 d)) 2 2)
             ", " (demo-deg (cdr (assoc 50 d))) " to " (demo-deg (cdr (assoc 51 d))) " degrees"))
    ((= type "LWPOLYLINE")
     (strcat (itoa (cdr (assoc 90 d))) " vertices, "
             (itoa (demo-arcs d)) " arcs, "
             (if (= 1 (rem (cdr (assoc 70 d)) 2)) "closed" "open")))
    (T "")))

;; Adds one to the count of key in an association list.
(defun demo-count (key alist / hit)
  (if (setq hit (assoc key alist))
    (subst (cons key (1+ (cdr hit))) hit alist)
    (append alist (list (cons key 1)))))

(princ (strcat "\nDrawing " (getvar "DWGNAME") ", current layer " (getvar "CLAYER")))
(setq e (entnext) total 0 layers nil)
(while e
  (setq d (entget e))
  (princ (strcat "\n  " (cdr (assoc 0 d)) " on " (cdr (assoc 8 d)) ": " (demo-describe d)))
  (setq total (1+ total)
        layers (demo-count (cdr (assoc 8 d)) layers))
  (setq e (entnext e)))
(princ (strcat "\n" (itoa total) " entities"))
(foreach pair layers
  (princ (strcat "\n  " (car pair) ": " (itoa (cdr pair)))))

(qev_redraw)
(princ "\nModel space redrawn.")
(princ)
