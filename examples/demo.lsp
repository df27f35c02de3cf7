;;; The main job: wire-EDM paths on the die plate with Wirekit's qev_wpath.
;;;   dorvane examples/dieplate.dxf -f examples/demo.lsp -o out/dieplate-out.dxf
;;;
;;; Each call names the start point, the cut-in point on a contour and the
;;; path's options:
;;;   (qev_wpath start cut-in start-hole direction side ratio trim layer erase
;;;              lead-length [hole-width hole-depth cut-in-ratio radius-limit])
;;; direction 0 cuts clockwise, 1 counter-clockwise; side "I" puts the
;;; lead-in inside the contour, "O" outside. A start point equal to the
;;; cut-in point lets Wirekit place the start point itself, lead-length away.
;;; The result is a list holding the new path, or nil.

(defun demo-pt (p)
  (strcat (rtos (car p) 2 2) "," (rtos (cadr p) 2 2)))

;; The value of the nth item of an application's xdata in an entity list.
(defun demo-xdata (d app n / xd)
  (if (setq xd (assoc app (cdr (assoc -3 d))))
    (cdr (nth n xd))))

;; One path: makes it and prints what it is.
(defun demo-path (label start cutin hole dir side ratio trim erase / r d hole-depth)
  (setq r (qev_wpath start cutin hole dir side ratio trim "WIR" erase 3.0))
  (if r
    (progn
      (setq d (entget (car r) '("WIRDIR" "WIROIL"))
            paths (1+ paths)
            hole-depth (demo-xdata d "WIROIL" 3))
      (princ (strcat "\n  " label ": "
                     (itoa (cdr (assoc 90 d))) " vertices, from " (demo-pt (cdr (assoc 10 d)))
                     " into " (demo-pt (cdr (assoc 10 (cdr (member (assoc 10 d) d)))))
                     ", " (if (= (demo-xdata d "WIRDIR" 2) "1") "counter-clockwise" "clockwise")
                     (if (and hole-depth (> hole-depth 0.0001))
                       (strcat ", start hole " (rtos hole-depth 2 2) " deep")
                       ""))))
    (princ (strcat "\n  " label ": no path")))
  r)

;; Adds one to the count of key in an association list.
(defun demo-count (key alist / hit)
  (if (setq hit (assoc key alist))
    (subst (cons key (1+ (cdr hit))) hit alist)
    (append alist (list (cons key 1)))))

;; Commands run quietly (qev_wpath zooms around chains): the demo prints
;; only what it made.
(setq demo-cmdecho (getvar "CMDECHO"))
(setvar "CMDECHO" 0)
(princ (strcat "\nDrawing " (getvar "DWGNAME") ": wire paths on layer WIR"))
;; The cut-in points lie exactly on their contours, and the die opening lies
;; only 0.05 from the punch: a pick box of 0 picks the one contour through
;; the point.
(setvar "PICKBOX" 0)
(setq paths 0
      r45 (sqrt 0.5))

;; The punch: cut outside, clockwise, from a start point 3 below its
;; bottom edge.
(demo-path "punch, outside, clockwise"
           '(70 40) '(70 40) 0 0 "O" "N" "N" "N")
;; The die opening around it: cut inside, counter-clockwise, through a
;; start-hole notch 0.4 deep on its right side.
(demo-path "die opening, inside, counter-clockwise, start hole"
           '(100.05 57) '(100.05 57) 1 1 "I" "N" "N" "N")
;; The slot punch: the cut-in point placed by the ratio (a quarter of the
;; bottom edge before its end in the cutting direction).
(demo-path "slot punch, outside, counter-clockwise, cut-in by ratio"
           '(135 80) '(135 80) 0 1 "O" "Y" "N" "N")
;; A dowel hole and a screw hole (circles): cut inside.
(demo-path "dowel hole, inside, clockwise, start hole"
           '(20 15) '(20 15) 1 0 "I" "N" "N" "N")
(demo-path "screw hole, inside, counter-clockwise"
           '(173.3 15) '(173.3 15) 0 1 "I" "N" "N" "N")
;; The part drawn as loose lines and arcs: chained into a contour, cut
;; outside, clockwise, with the lead-in along the radius of a rounded
;; corner; the loose pieces give way to the path.
(demo-path "part of loose pieces, outside, clockwise, on an arc"
           (list (+ 150 (* 5 r45)) (- 35 (* 5 r45))) (list (+ 150 (* 5 r45)) (- 35 (* 5 r45)))
           0 0 "O" "N" "N" "Y")
;; A start point given apart from the cut-in point, pulled to the lead
;; length (trim "Y").
(demo-path "dowel hole, start point given and trimmed"
           '(185 105) '(180 105) 0 1 "I" "N" "Y" "N")

(princ (strcat "\n" (itoa paths) " wire paths made"))
(setq e (entnext) layers nil)
(while e
  (setq layers (demo-count (cdr (assoc 8 (entget e))) layers)
        e (entnext e)))
(foreach pair layers
  (princ (strcat "\n  " (car pair) ": " (itoa (cdr pair)))))
(setvar "PICKBOX" 3)
(setvar "CMDECHO" demo-cmdecho)
(princ)
